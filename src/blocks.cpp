#include "blocks.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace {

constexpr std::size_t chunk = 64;  // bytes tested at once

// True when one of the chunk bytes at b is a NUL or a carriage return that does not stand before
// a line feed; b[chunk] is read too. The fixed count lets the compiler test many bytes at once.
bool oddchunk(const char* b) {
  unsigned char odd = 0;
  for (std::size_t i = 0; i < chunk; ++i)
    odd |= static_cast<unsigned char>((b[i] == '\0') | ((b[i] == '\r') & (b[i + 1] != '\n')));
  return odd != 0;
}

// Bit i set for each byte b[i] of the chunk that is a line feed. The bytes are compared all at
// once into flags of 0 or 1; then the flags of each eight bytes are gathered into eight bits.
std::uint64_t lfmask(const char* b) {
  unsigned char flag[chunk];
  for (std::size_t i = 0; i < chunk; ++i) flag[i] = b[i] == '\n';
  std::uint64_t m = 0;
  for (std::size_t j = 0; j < chunk / 8; ++j) {
    std::uint64_t w;
    std::memcpy(&w, flag + 8 * j, 8);
    if constexpr (std::endian::native == std::endian::little)
      m |= (w * 0x0102040810204080u >> 56) << (8 * j);
    else
      for (std::size_t i = 0; i < 8; ++i) m |= std::uint64_t{flag[8 * j + i]} << (8 * j + i);
  }
  return m;
}

// Splits the lines of the plain chunks at the start of b, as many as the table holds.
void split(block& b) {
  std::size_t start = 0;  // of the line being split
  b.nlines = 0;
  for (std::size_t c = 0; c + chunk < b.len && b.nlines < block::maxlines && !oddchunk(b.buf + c);
       c += chunk) {
    for (std::uint64_t m = lfmask(b.buf + c); m != 0 && b.nlines < block::maxlines; m &= m - 1) {
      std::size_t lf = c + static_cast<std::size_t>(std::countr_zero(m));
      std::size_t n = lf - start;
      if (n > 0 && b.buf[lf - 1] == '\r') --n;
      b.at[b.nlines] = static_cast<std::uint16_t>(start);
      b.textlen[b.nlines++] = static_cast<std::uint8_t>(std::min(n, block::maxtext));
      start = lf + 1;
    }
  }
  b.plain = start;
}

// Reads the next block of in into b: its bytes up to a Ctrl-Z, and the lines of its plain start.
void load(source& in, block& b) {
  std::ptrdiff_t got = in.read(b.buf, block::size);
  b.failed = got < 0;
  b.len = got > 0 ? static_cast<std::size_t>(got) : 0;
  b.last = got <= 0;
  if (auto* z = static_cast<const char*>(std::memchr(b.buf, 26, b.len))) {
    b.len = static_cast<std::size_t>(z - b.buf);  // nothing behind a Ctrl-Z is read
    b.last = true;
  }
  std::memset(b.buf + b.len, 0, block::pad);
  split(b);
}

}  // namespace

const block& blocks::next() {
  load(in_, block_);
  return block_;
}
