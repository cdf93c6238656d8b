#include <algorithm>
#include <bit>
#include <cfloat>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <limits>

#include "reader.h"

void strnncpy(unsigned char* target, std::string_view source, std::size_t len) {
  std::size_t n = std::min(source.find('\0'), std::min(source.size(), len));
  if (n > 0) std::memcpy(target, source.data(), n);
  std::memset(target + n, 0, len - n);
  if (n == len) target[len] = 0;
}

void puttext(unsigned char* target, std::string_view text, std::size_t len) {
  if (len < 16) return strnncpy(target, text, len);
  std::size_t n = std::min(text.size(), len);
  // keep + 16 - k: sixteen bytes, the first k of them all ones and the rest zero.
  static constexpr unsigned char keep[32] = {255, 255, 255, 255, 255, 255, 255, 255,
                                             255, 255, 255, 255, 255, 255, 255, 255};
  // Sixteen bytes at a time, the last sixteen ending at len: text bytes below n, NULs above.
  for (std::size_t at = 0;; at = std::min(at + 16, len - 16)) {
    std::size_t k = std::min<std::size_t>(n - std::min(n, at), 16);
    unsigned char v[16], m[16];
    std::memcpy(v, text.data() + at, 16);
    std::memcpy(m, keep + 16 - k, 16);
    for (std::size_t j = 0; j < 16; ++j) v[j] = static_cast<unsigned char>(v[j] & m[j]);
    std::memcpy(target + at, v, 16);
    if (at + 16 >= len) break;
  }
  if (n == len) target[len] = 0;
}

namespace {

bool space(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }
bool digit(char c) { return c >= '0' && c <= '9'; }

std::size_t skipspace(std::string_view s) {
  std::size_t i = 0;
  while (i < s.size() && space(s[i])) ++i;
  return i;
}

float withsign(bool neg, float v) { return neg ? -v : v; }

// Arithmetic on 32-bit reals rounds each result once, to nearest, as IEEE 754 says.
constexpr bool exactfloat = std::numeric_limits<float>::is_iec559 && FLT_EVAL_METHOD == 0;
// The powers of ten that 32-bit reals hold exactly.
constexpr float tens[] = {1e0f, 1e1f, 1e2f, 1e3f, 1e4f, 1e5f, 1e6f, 1e7f, 1e8f, 1e9f, 1e10f};

// What the general scan of a real reads at the start of a text.
struct realscan {
  enum { number, inf, nan } what = number;
  bool neg = false;
  std::uint64_t digits = 0;  // the first keep significant digits, as a number
  int nd = 0;                // digits kept
  long scale = 0;            // the power of ten that scales them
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
    std::string_view word = s.substr(++i, 3);
    if (word == "INF" || word == "NAN") {
      r.what = word == "INF" ? realscan::inf : realscan::nan;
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
    long e = 0;
    std::size_t from = j;
    for (; j < s.size() && digit(s[j]); ++j) e = std::min(e * 10 + (s[j] - '0'), 100000L);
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

}  // namespace

float realconv(std::string_view s) {
  // Most prices and weights are plain: a few digits, perhaps one point, nothing else. Read in
  // one pass, those whose digits a 32-bit real holds exactly give the nearest real in one
  // rounded division, as below; anything else takes the general scan.
  if (exactfloat && s.size() <= 8) {
    std::uint32_t digits = 0;
    std::size_t point = s.size();  // where the point is, if there is one
    std::size_t i = 0;
    for (; i < s.size(); ++i) {
      if (digit(s[i]))
        digits = digits * 10 + static_cast<std::uint32_t>(s[i] - '0');
      else if (s[i] == '.' && point == s.size())
        point = i;
      else
        break;
    }
    if (i == s.size() && !s.empty() && digits <= std::uint32_t{1} << 24) {
      std::size_t places = point == s.size() ? 0 : s.size() - point - 1;
      return static_cast<float>(digits) / tens[places];
    }
  }
  realscan r = scanreal<false>(s);
  if (r.what == realscan::inf) return withsign(r.neg, std::numeric_limits<float>::infinity());
  if (r.what == realscan::nan) return std::bit_cast<float>(r.neg ? 0xFFC00000u : 0x7FC00000u);
  if (r.nd == 0) return withsign(r.neg, 0.0f);  // no digit, or zeros only
  // Digits and a power of ten that are both exact as 32-bit reals give the nearest real in one
  // rounded multiplication or division.
  if (exactfloat && r.digits <= std::uint64_t{1} << 24 && r.scale >= -10 && r.scale <= 10) {
    float d = static_cast<float>(r.digits);
    return withsign(r.neg, r.scale < 0 ? d / tens[-r.scale] : d * tens[r.scale]);
  }
  // Otherwise read back as one canonical number, rounded once to the nearest 32-bit real.
  char num[48];
  char* e = std::to_chars(num, num + realscan::keep, r.digits).ptr;
  *e = 'e';
  char* end = std::to_chars(e + 1, num + sizeof num, r.scale).ptr;
  float v = 0;
  if (std::from_chars(num, end, v).ec == std::errc::result_out_of_range)
    v = r.scale > 0 ? std::numeric_limits<float>::infinity() : 0.0f;
  return withsign(r.neg, v);
}

std::size_t realend(std::string_view s) { return scanreal<true>(s).end; }

std::int16_t intconv(std::string_view s) {
  return static_cast<std::int16_t>(static_cast<std::uint16_t>(scanint<false>(s).v));
}

std::size_t intend(std::string_view s) { return scanint<true>(s).end; }
