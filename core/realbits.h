// A real field's 32 bits, IEEE 754 single precision: the parts the programs test, and the words
// that name infinity and NaN in a control file (behind an explicit sign, in upper case).
#pragma once

#include <cstdint>
#include <string_view>

namespace varnook::realbits {

constexpr std::uint32_t sign = 0x80000000u, exponent = 0x7F800000u, quietnan = 0x7FC00000u;
constexpr std::uint32_t inf = exponent;  // infinity, of either sign with sign set or not

constexpr bool isinf(std::uint32_t bits) { return (bits & ~sign) == inf; }
constexpr bool isnan(std::uint32_t bits) { return (bits & exponent) == exponent && !isinf(bits); }
// Infinity or NaN: no finite number.
constexpr bool special(std::uint32_t bits) { return (bits & exponent) == exponent; }

constexpr std::string_view infword = "INF", nanword = "NAN";

}  // namespace varnook::realbits
