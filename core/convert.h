// How a data line becomes the value of a field: the bounded text copy and the two number
// conversions, and where the text of a number ends.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "core/bitcast.h"

namespace varnook {

// Copies source into the first len bytes of target, NUL-padded; byte len becomes NUL when
// source has len or more characters and is left as it was otherwise.
void strnncpy(unsigned char* target, std::string_view source, std::size_t len);

// As strnncpy, for the text of a line as the splitter gives it: it holds no NUL, and the bytes
// the splitter promises readable from its start (64) go past len. It reads them all, so that it
// can copy without a branch on the text's length. Inline: it runs for most lines of a file.
#if defined(__GNUC__)  // GCC and Clang: vectors of 16 bytes, on any processor
inline void puttext(unsigned char* target, std::string_view text, std::size_t len) {
  if (len < 16) return strnncpy(target, text, len);
  using bytes = signed char __attribute__((vector_size(16)));
  std::size_t n = std::min(text.size(), len);
  const bytes first = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};
  // The sixteen bytes at at: text bytes where their place is below n, NULs from there on.
  auto put = [&](std::size_t at) {
    bytes v;
    std::memcpy(&v, text.data() + at, 16);
    v &= first + static_cast<signed char>(at) < static_cast<signed char>(n);
    std::memcpy(target + at, &v, 16);
  };
  for (std::size_t at = 0; at + 16 < len; at += 16) put(at);
  put(len - 16);  // the last sixteen end at len
  if (n == len) target[len] = 0;
}
#else
inline void puttext(unsigned char* target, std::string_view text, std::size_t len) {
  strnncpy(target, text, len);
}
#endif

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
