#include "reader.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>

#include "recwriter.h"

namespace {

constexpr std::size_t chunk = 64;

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

}  // namespace

void lines::scan() {
  plain_ = 0;
  for (; plain_ + chunk < len_ && !oddchunk(buf_ + plain_); plain_ += chunk)
    lfs_[plain_ / chunk] = lfmask(buf_ + plain_);
}

lines::got lines::next(std::string_view& text) {
  // A line that ends in the plain start of the block is read where it lies.
  while (lfbits_ == 0 && word_ + 1 < plain_ / chunk) lfbits_ = lfs_[++word_];
  if (lfbits_ != 0) {
    std::size_t lf = word_ * chunk + static_cast<std::size_t>(std::countr_zero(lfbits_));
    lfbits_ &= lfbits_ - 1;
    const char* p = buf_ + pos_;
    std::size_t n = lf - pos_;
    if (n > 0 && p[n - 1] == '\r') --n;
    pos_ = lf + 1;
    text = {p, std::min(n, maxtext)};
    return line;
  }
  got g = slownext(text);
  word_ = pos_ / chunk;
  lfbits_ = pos_ < plain_ ? lfs_[word_] & (~std::uint64_t{0} << (pos_ % chunk)) : 0;
  return g;
}

lines::got lines::slownext(std::string_view& text) {
  std::size_t n = 0;     // characters kept in dataline_
  bool started = false;  // the line has a byte other than a carriage return
  bool cut = false;      // a NUL was met: the text ends there
  for (;;) {
    if (pos_ == len_) {
      if (done_) break;
      std::ptrdiff_t got = in_.read(buf_, sizeof buf_);
      if (got < 0) return error;
      if (got == 0) {
        done_ = true;
        break;
      }
      pos_ = 0;
      len_ = static_cast<std::size_t>(got);
      if (auto* z = static_cast<const char*>(std::memchr(buf_, 26, len_))) {
        len_ = static_cast<std::size_t>(z - buf_);  // nothing behind a Ctrl-Z is read
        done_ = true;
      }
      scan();
    }
    const char* p = buf_ + pos_;
    const char* e = buf_ + len_;
    auto* lf = static_cast<const char*>(std::memchr(p, '\n', static_cast<std::size_t>(e - p)));
    const char* stop = lf ? lf : e;
    for (; p < stop && n < maxtext && !cut; ++p) {
      if (*p == '\r') continue;
      started = true;
      if (*p == '\0')
        cut = true;
      else
        dataline_[n++] = *p;
    }
    if (lf) {
      pos_ = static_cast<std::size_t>(lf + 1 - buf_);
      text = {dataline_, n};
      return line;
    }
    pos_ = len_;
  }
  text = {dataline_, n};
  return started ? line : end;
}

namespace {

void fill(const slot& s, unsigned char* rec, std::string_view text) {
  unsigned char* at = rec + s.f.off;
  switch (s.how) {
    case conv::text:
      puttext(at, text, s.f.width - 1);
      break;
    case conv::real:
      encodefixed32(at, std::bit_cast<std::uint32_t>(realconv(text)));
      break;
    case conv::integer:
      encodefixed16(at, static_cast<std::uint16_t>(intconv(text)));
      break;
  }
}

}  // namespace

result compile(source& in, sink& out, const pass& p, unsigned char* rec) {
  lines ln(in);
  recwriter w(out);
  result r{status::ok, 0};
  std::size_t ptr = 0;  // slot of the next data line of the item
  if (p.renew) p.renew(rec, 0);
  std::string_view text;
  for (lines::got g; (g = ln.next(text)) != lines::end;) {
    if (g == lines::error) {
      r.st = status::readerr;
      break;
    }
    char first = text.empty() ? '\0' : text[0];
    if (first == '&') {
      if (ptr > 0) {
        if (!w.put(rec, p.size)) return {status::writeerr, r.count};
        ++r.count;
        if (p.renew) p.renew(rec, r.count);
      }
      ptr = 0;
      continue;
    }
    if (first == '*' || first == ';') continue;
    if (ptr == p.slots.size()) {
      r.st = status::overlong;
      break;
    }
    fill(p.slots[ptr++], rec, text);
  }
  if (!w.finish()) r.st = status::writeerr;
  return r;
}
