// How a data line becomes the value of a field: the bounded text copy and the two number
// conversions, and where the text of a number ends.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "core/bitcast.h"

namespace varnook {

// Copies source into the first len bytes of target, NUL-padded; byte len becomes NUL when
// source has len or more characters and is left as it was otherwise.
void strnncpy(unsigned char* target, std::string_view source, std::size_t len);

// As strnncpy, for the text of a line as the splitter gives it: it holds no NUL, and the bytes
// the splitter promises readable from its start go past len. It reads them all, so that it can
// copy without a branch on the text's length.
void puttext(unsigned char* target, std::string_view text, std::size_t len);

// The bits of the 32-bit real that the decimal number at the start of s rounds to, correctly,
// for a text of any length; 0 if there is none (0x80000000 behind a minus). Worked out with
// integers alone, so that every build stores the same bits.
std::uint32_t realfield(std::string_view s);

// The real of realfield as a float, for hosted programs that show or compute with it; the
// passes store realfield, since a 32-bit x86 returns a float in a floating-point register.
inline float realconv(std::string_view s) { return bitcast<float>(realfield(s)); }

// The decimal integer at the start of s, accumulated in 32 bits, low 16 bits kept.
std::int16_t intconv(std::string_view s);

// True for the ten decimal digits, in every locale.
inline bool digit(char c) { return c >= '0' && c <= '9'; }

// Where the text of the number that realfield or intconv reads from s ends; 0 if it reads none.
std::size_t realend(std::string_view s);
std::size_t intend(std::string_view s);

}  // namespace varnook
