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

// Masks for putlanes: 64 bytes of 0xFF, then 64 NULs. The bytes from textmask + 64 - n + at
// keep, of those from at, the ones below n.
extern const unsigned char textmask[128];

// Copies the first n bytes of text into the width bytes at target and NULs after them, a lane of
// bytes at a time (a word, or a vector of GCC's and Clang's), text and mask ANDed: the lanes the
// field needs from its start, the last moved back to end at width (the bytes it writes again are
// the same), so that only the field's width, the same for each item, decides a branch, and the
// text's length none. Reads width bytes from text; n < width <= 64, sizeof(lane) <= width.
template <typename lane>
inline void putlanes(unsigned char* target, const char* text, std::size_t n, std::size_t width) {
  const unsigned char* mask = textmask + 64 - n;
  auto put = [&](std::size_t at) {
    lane v, m;
    std::memcpy(&v, text + at, sizeof v);
    std::memcpy(&m, mask + at, sizeof m);
    v &= m;
    std::memcpy(target + at, &v, sizeof v);
  };
  put(0);
#pragma GCC unroll 8
  for (std::size_t at = sizeof(lane); at < 64 - sizeof(lane); at += sizeof(lane))
    if (at + sizeof(lane) < width) put(at);
  put(width - sizeof(lane));
}

// The lanes puttext fills a field with: vectors of 16 bytes where GCC or Clang build for a
// processor with vector registers, words elsewhere.
#if defined(__GNUC__) && (defined(__SSE2__) || defined(__ARM_NEON) || defined(__wasm_simd128__))
using textlane = unsigned char __attribute__((vector_size(16)));
#else
using textlane = std::uint64_t;
#endif

// As strnncpy, for the text of a line as the splitter gives it, into a text field of len + 1
// bytes (len below 64): it holds no NUL, and the bytes the splitter promises readable from its
// start (64) reach past len. Byte len becomes NUL whatever the text's length: it is NUL in every
// record, since no text reaches it, and so a record built in memory that held anything is whole.
// Inline: it runs for most lines of a file.
inline void puttext(unsigned char* target, std::string_view text, std::size_t len) {
  const std::size_t n = std::min(text.size(), len), width = len + 1;
  if (width >= sizeof(textlane)) return putlanes<textlane>(target, text.data(), n, width);
  if (width >= 8) return putlanes<std::uint64_t>(target, text.data(), n, width);
  strnncpy(target, text, len);
  target[len] = 0;
}

// Clears a text field of len + 1 bytes (len below 64), as puttext does with an empty text.
inline void cleartext(unsigned char* target, std::size_t len) {
  const char* nuls = reinterpret_cast<const char*>(textmask + 64);  // 64 NULs
  if (len + 1 >= sizeof(textlane)) return putlanes<textlane>(target, nuls, 0, len + 1);
  std::memset(target, 0, len + 1);
}

// The bits of the 32-bit real that the decimal number at the start of s rounds to, correctly,
// for a text of any length; 0 if there is none (0x80000000 behind a minus). Worked out with
// integers alone, so that every build stores the same bits.
std::uint32_t realfield(std::string_view s);

// As realfield, for the text of a line as the splitter gives it: 8 bytes at least are readable
// from its start, and a short text is read from them as one word.
std::uint32_t realline(std::string_view s);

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
