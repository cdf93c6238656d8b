// A control file read a block at a time: each block's bytes, and its first lines split at once,
// so that the reading loop takes most lines from a table instead of searching for each.
#pragma once

#include <cstddef>
#include <cstdint>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "core/bytes.h"
#include "core/sizes.h"

namespace varnook {

// One block of a control file as read, in memory the caller gives: its bytes, and its first
// lines already split.
struct inblock {
  static constexpr std::size_t maxtext = 79;
  static constexpr std::size_t pad = 64;  // NULs after the bytes read, so that a text has as
                                          // many readable bytes behind its start
  // The caller's memory: buf holds size + pad bytes, at and textlen maxlines entries each.
  char* buf;
  std::uint16_t* at;
  std::uint8_t* textlen;
  std::size_t size, maxlines;  // the loop reads any lines past maxlines
  // Line i starts at byte at[i] of buf; its text, the carriage return before its line feed
  // dropped and cut to maxtext characters, is textlen[i] long. The first may end a line begun in
  // the block before.
  std::size_t len = 0;       // bytes in buf, up to a Ctrl-Z
  std::size_t splitend = 0;  // the lines that end below it are split: no NUL, no lone CR
  std::size_t nlines = 0;    // lines split
  bool last = false;         // no byte follows: the source ended, or a Ctrl-Z was met
  bool failed = false;       // the read failed: the block holds nothing
};

// Memory for an inblock of size bytes, to be kept where the caller likes (static, or on a heap).
template <std::size_t size = VARNOOK_READBLOCK>
struct inspace {
  static_assert(size >= 128 && size <= 65536, "lines are found by 16-bit offsets");
  char buf[size + inblock::pad];
  std::uint16_t at[size / 8];
  std::uint8_t textlen[size / 8];
  inblock block() { return {buf, at, textlen, size, size / 8}; }
};

// What a chunk of bytes of a control file holds: bit i of lf is set when byte i is a line feed,
// bit i of odd when it is a NUL or a carriage return that does not stand before a line feed,
// which only the byte-by-byte reading handles, and bit i of crlf when it is a carriage return
// that does, so that a line's end is known without a look at its bytes.
struct chunkscan {
  std::uint64_t lf, odd, crlf;
};
constexpr std::size_t chunk = 64;  // bytes scanned at once

// Scans the chunk at b as scanchunk does, on any processor.
chunkscan scanbytes(const char* b);

#if defined(__SSE2__)
// Bit i set when byte i of the 16 in v equals c.
inline std::uint64_t bytebits(__m128i v, char c) {
  return static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, _mm_set1_epi8(c))));
}
#endif

// Scans the chunk at b; b[chunk] is read too. It uses the processor's vector instructions where
// it has them, and scanbytes elsewhere. Inline: it runs for each 64 bytes of a file.
inline chunkscan scanchunk(const char* b) {
#if defined(__SSE2__)
  std::uint64_t lf = 0, cr = 0, nul = 0;
  for (std::size_t i = 0; i < chunk / 16; ++i) {
    __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b + 16 * i));
    lf |= bytebits(v, '\n') << 16 * i;
    cr |= bytebits(v, '\r') << 16 * i;
    nul |= bytebits(v, '\0') << 16 * i;
  }
  std::uint64_t beforelf = lf >> 1 | std::uint64_t{b[chunk] == '\n'} << (chunk - 1);
  return {lf, nul | (cr & ~beforelf), cr & beforelf};
#else
  return scanbytes(b);
#endif
}

// Reads a source into one block, over and over.
class blockreader {
 public:
  blockreader(source& in, inblock b) : in_(in), block_(b) {}
  blockreader(const blockreader&) = delete;
  blockreader& operator=(const blockreader&) = delete;

  // Reads the next block of the file over the one read before; no call follows one that gave a
  // last or failed block.
  const inblock& next();

 private:
  source& in_;
  inblock block_;
};

}  // namespace varnook
