#include "core/blocks.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace varnook {
namespace {

// The flags (0 or 1) of a chunk as bits, each eight gathered by a multiplication.
std::uint64_t gather(const unsigned char* flag) {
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
void split(inblock& b) {
  // Held apart from b: the stores to the table of bytes could otherwise be any of b's own.
  const char* const buf = b.buf;
  std::uint16_t* const at = b.at;
  std::uint8_t* const textlen = b.textlen;
  const std::size_t len = b.len, maxlines = b.maxlines;
  std::size_t start = 0, n = 0;  // the start of the line being split, and the lines split
  for (std::size_t c = 0; c + chunk < len && n < maxlines; c += chunk) {
    chunkscan s = scanchunk(buf + c);
    if (s.odd != 0) break;
    for (std::uint64_t m = s.lf; m != 0 && n < maxlines; m &= m - 1) {
      std::size_t lf = c + static_cast<std::size_t>(std::countr_zero(m));
      std::size_t text = lf - start;
      if (text > 0 && buf[lf - 1] == '\r') --text;
      at[n] = static_cast<std::uint16_t>(start);
      textlen[n++] = static_cast<std::uint8_t>(std::min(text, inblock::maxtext));
      start = lf + 1;
    }
  }
  b.nlines = n;
  b.splitend = start;
}

// Reads the next block of in into b: its bytes up to a Ctrl-Z, and the lines of its plain start.
void load(source& in, inblock& b) {
  std::ptrdiff_t got = in.read(b.buf, b.size);
  b.failed = got < 0;
  b.len = got > 0 ? static_cast<std::size_t>(got) : 0;
  b.last = got <= 0;
  if (auto* z = static_cast<const char*>(std::memchr(b.buf, 26, b.len))) {
    b.len = static_cast<std::size_t>(z - b.buf);  // nothing behind a Ctrl-Z is read
    b.last = true;
  }
  std::memset(b.buf + b.len, 0, inblock::pad);
  split(b);
}

}  // namespace

// The fixed count lets the compiler test many bytes at once.
chunkscan scanbytes(const char* b) {
  unsigned char lf[chunk], odd[chunk], crlf[chunk];
  for (std::size_t i = 0; i < chunk; ++i) {
    odd[i] = static_cast<unsigned char>((b[i] == '\0') | ((b[i] == '\r') & (b[i + 1] != '\n')));
    crlf[i] = static_cast<unsigned char>((b[i] == '\r') & (b[i + 1] == '\n'));
    lf[i] = b[i] == '\n';
  }
  return {gather(lf), gather(odd), gather(crlf)};
}

const inblock& blockreader::next() {
  load(in_, block_);
  return block_;
}

}  // namespace varnook
