#include "core/convert.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>

#include "core/nearest.h"
#include "core/realbits.h"
#include "core/splitter.h"

namespace varnook {

void strnncpy(unsigned char* target, std::string_view source, std::size_t len) {
  std::size_t n = std::min(source.find('\0'), std::min(source.size(), len));
  if (n > 0) std::memcpy(target, source.data(), n);
  std::memset(target + n, 0, len - n);
  if (n == len) target[len] = 0;
}

const unsigned char textmask[128] = {
    0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
    0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
    0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
    0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
};  // and 64 NULs

// A text field that puttext fills lies within the bytes readable behind a text.
static_assert(splitter::readable >= 64);

namespace {

bool space(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

std::size_t skipspace(std::string_view s) {
  std::size_t i = 0;
  while (i < s.size() && space(s[i])) ++i;
  return i;
}

// What the general scan of a real reads at the start of a text.
struct realscan {
  enum { number, inf, nan } what = number;
  bool neg = false;
  std::uint64_t digits = 0;  // the first keep significant digits, as a number
  int nd = 0;                // digits kept
  std::int64_t scale = 0;    // the power of ten that scales them, exponent included
  std::size_t end = 0;       // where the number's text ends; 0 when there is none
  static constexpr int keep = 18;
};

// Scans the real at the start of s, finding where its text ends only when withend: the
// conversion itself does without.
template <bool withend>
realscan scanreal(std::string_view s) {
  realscan r;
  std::size_t i = skipspace(s);
  bool signed_ = i < s.size() && (s[i] == '+' || s[i] == '-');
  r.neg = signed_ && s[i] == '-';
  if (signed_) {
    ++i;  // within s: a sign stands there
    std::string_view word(s.data() + i,
                          std::min<std::size_t>(3, s.size() - i));  // no substr: it may throw
    if (word == realbits::infword || word == realbits::nanword) {
      r.what = word == realbits::infword ? realscan::inf : realscan::nan;
      if constexpr (withend) r.end = i + 3;
      return r;
    }
  }
  bool any = false;  // a digit was read
  auto take = [&](char c, bool fraction) {
    if constexpr (withend) any = true;
    if (r.nd == realscan::keep) {
      r.scale += !fraction;
      return;
    }
    if (r.nd > 0 || c != '0') {
      r.digits = r.digits * 10 + static_cast<std::uint64_t>(c - '0');
      ++r.nd;
    }
    r.scale -= fraction;
  };
  for (; i < s.size() && digit(s[i]); ++i) take(s[i], false);
  if (i < s.size() && s[i] == '.')
    for (++i; i < s.size() && digit(s[i]); ++i) take(s[i], true);
  if constexpr (withend) {
    if (!any) return r;
    r.end = i;
  } else if (r.nd == 0) {
    return r;  // no digit, or zeros only: 0 whatever the exponent
  }
  if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
    std::size_t j = i + 1;
    bool eneg = j < s.size() && s[j] == '-';
    if (j < s.size() && (s[j] == '+' || s[j] == '-')) ++j;
    // The scale before the exponent counts characters of the text, and no text is as long as
    // 2^61; an exponent of 2^62 or more therefore gives infinity or zero whatever that scale
    // is, and is kept as 2^62, the sum still well inside 64 bits.
    constexpr std::int64_t cap = std::int64_t{1} << 62;
    std::int64_t e = 0;
    std::size_t from = j;
    for (; j < s.size() && digit(s[j]); ++j) e = e < cap / 10 ? e * 10 + (s[j] - '0') : cap;
    if (withend && j > from) r.end = j;
    r.scale += eneg ? -e : e;
  }
  return r;
}

// The integer at the start of a text, accumulated in 32 bits, and where its text ends.
struct intscan {
  std::uint32_t v = 0;
  std::size_t end = 0;  // 0 when there is no digit
};

template <bool withend>
intscan scanint(std::string_view s) {
  intscan r;
  std::size_t i = skipspace(s);
  bool neg = i < s.size() && s[i] == '-';
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
  std::size_t from = i;
  for (; i < s.size() && digit(s[i]); ++i) r.v = r.v * 10 + static_cast<std::uint32_t>(s[i] - '0');
  if (neg) r.v = 0u - r.v;
  if (withend && i > from) r.end = i;
  return r;
}

// The bits of any text's real, by the general scan. Kept out of realfield, so that the plain
// texts' short way saves no registers for it.
[[gnu::noinline]] std::uint32_t scannedbits(std::string_view s) {
  realscan r = scanreal<false>(s);
  std::uint32_t sign = r.neg ? realbits::sign : 0;
  if (r.what == realscan::inf) return sign | realbits::inf;
  if (r.what == realscan::nan) return sign | realbits::quietnan;
  return sign | nearest(r.digits, r.scale);  // 0 for no digit, or zeros only
}

// The n bytes at p (1 to 8) as a word, the first in its low byte, the bytes above them NUL,
// reading none past them: two words of four that may overlap, or three bytes that may.
std::uint64_t word(const char* p, std::size_t n) {
  auto byte = [p](std::size_t i) { return std::uint64_t{static_cast<unsigned char>(p[i])}; };
  auto four = [&](std::size_t i) {
    return byte(i) | byte(i + 1) << 8 | byte(i + 2) << 16 | byte(i + 3) << 24;
  };
  if (n >= 4) return four(0) | four(n - 4) << 8 * (n - 4);
  return byte(0) | byte(n / 2) << 8 * (n / 2) | byte(n - 1) << 8 * (n - 1);
}

// The 8 bytes at p as a word, the first in its low byte.
std::uint64_t word(const char* p) {
  std::uint64_t w = 0;
  if constexpr (std::endian::native == std::endian::little) {
    std::memcpy(&w, p, 8);
  } else {
    for (std::size_t i = 0; i < 8; ++i)
      w |= std::uint64_t{static_cast<unsigned char>(p[i])} << 8 * i;
  }
  return w;
}

// The bits of the real of a plain text of n characters (1 to 8), digits and at most one point,
// given as a word w, its first character in the low byte; notplain for any other text.
constexpr std::uint64_t ones = 0x0101010101010101u, highs = 0x8080808080808080u;
constexpr std::uint64_t notplain = std::uint64_t{1} << 32;
std::uint64_t plainbits(std::uint64_t w, std::size_t n) {
  const std::uint64_t t = (w ^ 0x30 * ones) & ~std::uint64_t{0} >> (64 - 8 * n);  // digit values
  // A byte's high bit where it is no digit (its value above 9): the sums stay within their bytes.
  const std::uint64_t other = (t | ((t & ~highs) + 0x76 * ones)) & highs;
  // The byte of the point, if one is (8 when none is), and where the digits after it start.
  const auto at = static_cast<std::size_t>(std::countr_zero(other)) / 8;
  const auto from = [at](std::uint64_t v) { return v >> 4 * at >> 4 * at; };  // at 8 too
  if ((other & (other - 1)) != 0 || (from(t) & 0xFF) != (other != 0 ? '.' ^ 0x30 : 0) ||
      n == (other != 0))
    return notplain;
  // The point taken out, the digits after it moved down a byte; then all moved up to end at the
  // top byte, zeros before them, and summed in pairs, fours and eights, the first digit the most
  // significant.
  const std::uint64_t below = ~(~std::uint64_t{0} << 4 * at << 4 * at);
  const std::size_t places = at < n ? n - 1 - at : 0, digits = n - (at < n);
  std::uint64_t v = ((t & below) | (t >> 8 & ~below)) << 8 * (8 - digits);
  v = (v * 10 + (v >> 8)) & 0x00FF00FF00FF00FFu;
  v = (v * 100 + (v >> 16)) & 0x0000FFFF0000FFFFu;
  const auto d = static_cast<std::uint32_t>(v * 10000 + (v >> 32));
  if (d == 0) return 0;
  if (std::uint32_t bits = nearestshort(d, static_cast<std::size_t>(-powers::qmin) - places))
    return bits;
  return nearestlong(d, -static_cast<std::int64_t>(places));
}

}  // namespace

// Most prices and weights are plain: a few digits, perhaps one point, nothing else. Read as one
// word, they go straight to the rounding; anything else takes the general scan.
std::uint32_t realfield(std::string_view s) {
  if (s.size() - 1 < 8) {
    if (std::uint64_t bits = plainbits(word(s.data(), s.size()), s.size()); bits != notplain)
      return static_cast<std::uint32_t>(bits);
  }
  return scannedbits(s);
}

std::uint32_t realline(std::string_view s) {
  if (s.size() - 1 < 8) {
    if (std::uint64_t bits = plainbits(word(s.data()), s.size()); bits != notplain)
      return static_cast<std::uint32_t>(bits);
  }
  return scannedbits(s);
}

std::size_t realend(std::string_view s) { return scanreal<true>(s).end; }

std::int16_t intconv(std::string_view s) {
  return static_cast<std::int16_t>(static_cast<std::uint16_t>(scanint<false>(s).v));
}

std::size_t intend(std::string_view s) { return scanint<true>(s).end; }

}  // namespace varnook
