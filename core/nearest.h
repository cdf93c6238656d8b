// The 32-bit real nearest to a decimal, found with integer arithmetic alone, so that every
// build (a processor with no floating-point unit too) stores the same bits for the same text.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>

namespace varnook {

// 10^q = (m + f) * 2^e for each q from qmin to qmax, the powers that a w below 10^18 can meet
// without the value being at least 10^39 or below 10^-46: m from 2^63 to 2^64 and 0 <= f < 1,
// the top 64 bits of the power, cut off below.
struct powers {
  static constexpr int qmin = -63, qmax = 38, count = qmax - qmin + 1;
  std::uint64_t m[count];
  std::int16_t e[count];
};
extern const powers tens;

// As nearest, for what the short way leaves: w * 10^q with the whole of the powers' 64 bits.
std::uint32_t nearestlong(std::uint64_t w, std::int64_t q);

// The bits of the normal 32-bit real nearest to w * 10^q, q = powers::qmin + i, for a w of 32
// bits but not 0, the short way; 0 when it cannot tell. Times the power's top 32 bits, the
// 64-bit product p is below the value times a power of two by less than w, that is less than
// 2^33 once p is shifted to fill 64 bits, and the real's last bit is bit 40 of p: a value far
// enough from a midpoint is named by p alone.
inline std::uint32_t nearestshort(std::uint32_t w, std::size_t i) {
  int lz = std::countl_zero(w);
  std::uint64_t p = std::uint64_t{w << lz} * (tens.m[i] >> 32);
  int top = static_cast<int>(p >> 63);
  p <<= 1 - top;
  constexpr std::uint64_t half = std::uint64_t{1} << 39, near = std::uint64_t{1} << 33;
  std::uint64_t rest = p & (2 * half - 1);
  int x = 94 + top + tens.e[i] - lz;  // 2^x <= the value, nearly < 2^(x+1)
  if (rest - (half - near + 1) < near || x < -126 || x > 127) return 0;
  // m * 2^(x-23) as bits: the significand's carry goes into the exponent as it should.
  auto down = (static_cast<std::uint32_t>(x + 126) << 23) + static_cast<std::uint32_t>(p >> 40);
  return down + (rest > half);
}

// The bits of the 32-bit real nearest to w * 10^q, for w below 10^18: ties to even, subnormals
// kept, infinity when the value rounds to 2^128 or more, 0 when w is 0.
inline std::uint32_t nearest(std::uint64_t w, std::int64_t q) {
  if (w != 0 && w >> 32 == 0 && q >= powers::qmin && q <= powers::qmax) {
    auto i = static_cast<std::size_t>(q - powers::qmin);
    if (std::uint32_t bits = nearestshort(static_cast<std::uint32_t>(w), i)) return bits;
  }
  return nearestlong(w, q);
}

}  // namespace varnook
