// 64-bit division, which the compiler calls for on a 32-bit processor. The 386's DIV divides a
// 64-bit number by a 32-bit one: a divisor that fits 32 bits (all the core uses) takes two of
// them, a larger one a shift-and-subtract loop.
#include <cstdint>

namespace {

using u64 = std::uint64_t;
using u32 = std::uint32_t;

// hi:lo / d, where hi < d so that the quotient fits 32 bits; the remainder goes to rem.
u32 div32(u32 hi, u32 lo, u32 d, u32& rem) {
  u32 q;
  asm("divl %4" : "=a"(q), "=d"(rem) : "a"(lo), "d"(hi), "rm"(d) : "cc");
  return q;
}

// n / d, the remainder to rem. REQUIRES d > 0.
u64 udivmod(u64 n, u64 d, u64& rem) {
  if (d >> 32 == 0) {
    auto d32 = static_cast<u32>(d);
    u32 r;
    u32 qhi = div32(0, static_cast<u32>(n >> 32), d32, r);
    u32 qlo = div32(r, static_cast<u32>(n), d32, r);
    rem = r;
    return u64{qhi} << 32 | qlo;
  }
  u64 q = 0, r = 0;
  for (int i = 63; i >= 0; --i) {
    r = r << 1 | (n >> i & 1);
    if (r >= d) {
      r -= d;
      q |= u64{1} << i;
    }
  }
  rem = r;
  return q;
}

u64 magnitude(std::int64_t v) { return v < 0 ? 0 - static_cast<u64>(v) : static_cast<u64>(v); }

}  // namespace

extern "C" {

// NOLINTNEXTLINE(bugprone-reserved-identifier): the name the compiler calls
u64 __udivdi3(u64 n, u64 d) {
  u64 r;
  return udivmod(n, d, r);
}

// NOLINTNEXTLINE(bugprone-reserved-identifier): the name the compiler calls
u64 __umoddi3(u64 n, u64 d) {
  u64 r;
  udivmod(n, d, r);
  return r;
}

// Signed: the quotient rounds toward zero, and the remainder takes the sign of the dividend.
// NOLINTNEXTLINE(bugprone-reserved-identifier): the name the compiler calls
std::int64_t __divdi3(std::int64_t n, std::int64_t d) {
  u64 r;
  u64 q = udivmod(magnitude(n), magnitude(d), r);
  return static_cast<std::int64_t>((n < 0) != (d < 0) ? 0 - q : q);
}

// NOLINTNEXTLINE(bugprone-reserved-identifier): the name the compiler calls
std::int64_t __moddi3(std::int64_t n, std::int64_t d) {
  u64 r;
  udivmod(magnitude(n), magnitude(d), r);
  return static_cast<std::int64_t>(n < 0 ? 0 - r : r);
}

}  // extern "C"
