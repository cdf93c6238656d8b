// The DOS build's 64-bit division, run on an x86 host against the host's own division.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <random>

extern "C" {
// Declared by hand, so the types must match the definitions in divide.cpp: C linkage carries none
// for the linker to check.
std::uint64_t __udivdi3(std::uint64_t n, std::uint64_t d);  // NOLINT(bugprone-reserved-identifier)
std::uint64_t __umoddi3(std::uint64_t n, std::uint64_t d);  // NOLINT(bugprone-reserved-identifier)
std::int64_t __divdi3(std::int64_t n, std::int64_t d);      // NOLINT(bugprone-reserved-identifier)
std::int64_t __moddi3(std::int64_t n, std::int64_t d);      // NOLINT(bugprone-reserved-identifier)
}

namespace {

constexpr std::uint64_t top = std::numeric_limits<std::uint64_t>::max();

// REQUIRES d != 0, as the host's own / and % have no result for it. The same 64 bits are checked
// twice, as unsigned and as signed numbers.
void expectsame(std::uint64_t n, std::uint64_t d) {
  EXPECT_EQ(__udivdi3(n, d), n / d) << n << " / " << d;
  EXPECT_EQ(__umoddi3(n, d), n % d) << n << " % " << d;
  auto sn = static_cast<std::int64_t>(n), sd = static_cast<std::int64_t>(d);
  // The host's quotient is undefined for this pair, so only the unsigned checks above cover these
  // bits.
  if (sn == std::numeric_limits<std::int64_t>::min() && sd == -1) return;  // overflows
  EXPECT_EQ(__divdi3(sn, sd), sn / sd) << sn << " / " << sd;
  EXPECT_EQ(__moddi3(sn, sd), sn % sd) << sn << " % " << sd;
}

TEST(dosdivide, matchesthehostsdivision) {
  // Divisors of 32 bits and less take DIV twice, wider ones the loop; signs in every pairing.
  const std::uint64_t edges[] = {1,
                                 2,
                                 3,
                                 10,
                                 0xffffffffu,
                                 0x100000000u,
                                 0x100000001u,
                                 top / 3,
                                 top >> 1,
                                 (top >> 1) + 1,
                                 top - 1,
                                 top};
  for (std::uint64_t n : edges)
    for (std::uint64_t d : edges) {
      expectsame(n, d);
      // 0 - n wraps modulo 2^64: for n = 10 it is a huge unsigned number, and -10 in the signed
      // checks.
      expectsame(0 - n, d);
      expectsame(n, 0 - d);
      expectsame(0 - n, 0 - d);
    }
  expectsame(0, 7);
  // A fixed seed, so that a failing pair comes up again on the next run.
  std::mt19937_64 rng(19);
  for (int i = 0; i < 20000; ++i) {
    // Shifts of 0 to 63 bits vary the widths, so that both kinds of divisor come up often; they
    // can also leave d at 0, which is skipped.
    std::uint64_t n = rng() >> (rng() % 64), d = rng() >> (rng() % 64);
    if (d != 0) expectsame(n, d);
  }
}

}  // namespace
