#include "core/convert.h"

#include <algorithm>
#include <bit>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

#include "core/realbits.h"
#include "core/splitter.h"

namespace varnook {

void strnncpy(unsigned char* target, std::string_view source, std::size_t len) {
  std::size_t n = std::min(source.find('\0'), std::min(source.size(), len));
  if (n > 0) std::memcpy(target, source.data(), n);
  std::memset(target + n, 0, len - n);
  if (n == len) target[len] = 0;
}

#if defined(__GNUC__)  // GCC and Clang: vectors of 16 bytes, on any processor
void puttext(unsigned char* target, std::string_view text, std::size_t len) {
  static_assert(splitter::readable < 128, "byte positions fit a signed char");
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
void puttext(unsigned char* target, std::string_view text, std::size_t len) {
  strnncpy(target, text, len);
}
#endif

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

// A non-negative integer of up to 320 bits, enough for the products that nearest compares.
class wide {
 public:
  explicit wide(std::uint64_t v)
      : d_{static_cast<std::uint32_t>(v), static_cast<std::uint32_t>(v >> 32)} {}
  void mul(std::uint32_t m) {
    std::uint64_t carry = 0;
    for (auto& x : d_) {
      carry += std::uint64_t{x} * m;
      x = static_cast<std::uint32_t>(carry);
      carry >>= 32;
    }
  }
  void mulpow5(long n) {
    for (; n >= 13; n -= 13) mul(1220703125);  // 5^13, the largest power of five in 32 bits
    static constexpr std::uint32_t five[] = {
        1, 5, 25, 125, 625, 3125, 15625, 78125, 390625, 1953125, 9765625, 48828125, 244140625};
    mul(five[n]);
  }
  void shl(long n) {
    auto limbs = static_cast<std::size_t>(n / 32);
    auto bits = static_cast<unsigned>(n % 32);
    for (std::size_t i = size; i-- > 0;) {
      std::uint64_t two = i >= limbs ? std::uint64_t{d_[i - limbs]} << 32 : 0;
      if (i > limbs) two |= d_[i - limbs - 1];
      d_[i] = static_cast<std::uint32_t>(two >> (32 - bits));
    }
  }
  friend int cmp(const wide& a, const wide& b) {
    for (std::size_t i = size; i-- > 0;)
      if (a.d_[i] != b.d_[i]) return a.d_[i] < b.d_[i] ? -1 : 1;
    return 0;
  }

 private:
  static constexpr std::size_t size = 10;
  std::uint32_t d_[size];  // least significant first
};

// 2^e, exactly, for the exponents of the midpoints between 32-bit reals.
double pow2(int e) { return std::bit_cast<double>(static_cast<std::uint64_t>(e + 1023) << 52); }

// The midpoint s * 2^e between the finite real of bits u and the next one up (infinity past
// the largest).
struct mid {
  std::uint32_t s;
  int e;
};
mid midpoint(std::uint32_t u) {
  std::uint32_t exp = u >> 23, frac = u & 0x7FFFFF;
  return {2 * (exp ? frac | 0x800000 : frac) + 1, static_cast<int>(std::max(exp, 1u)) - 151};
}

// The sign of w * 10^q minus the midpoint above the real of bits u, worked out exactly.
int cmpmid(std::uint64_t w, long q, std::uint32_t u) {
  auto [s, e] = midpoint(u);
  wide a(w), b(s);  // w * 5^q * 2^q against s * 2^e, or w * 2^q against s * 5^-q * 2^e
  if (q >= 0)
    a.mulpow5(q);
  else
    b.mulpow5(-q);
  if (q > e)
    a.shl(q - e);
  else
    b.shl(e - q);
  return cmp(a, b);
}

// The bits of the 32-bit real nearest to w * 10^q, where w has nd digits (none of them leading
// zeros), ties to even, subnormals kept, infinity when too large. A double close to the value
// names the real; when the double lies near a midpoint, an exact comparison decides.
std::uint32_t nearest(std::uint64_t w, int nd, long q) {
  if (q + nd > 39) return 0x7F800000;  // at least 10^39
  if (q + nd < -45) return 0;          // below 10^-46, under half the least subnormal
  // d is the value times 1 + r, |r| < 2^-50: four roundings at most, none of them out of a
  // double's range. That is far below half a 32-bit real's spacing, so the nearest real is the
  // one d rounds to or a neighbour, and it differs from that only when d lies near a midpoint.
  static constexpr double tensd[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                     1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                     1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
  double d = static_cast<double>(w);
  long n = q < 0 ? -q : q;
  for (; n > 22; n -= 22) d = q < 0 ? d / 1e22 : d * 1e22;
  d = q < 0 ? d / tensd[n] : d * tensd[n];
  std::uint32_t u = d < 0x1p128 ? std::bit_cast<std::uint32_t>(static_cast<float>(d)) : 0x7F800000;
  auto near = [d](std::uint32_t v) {
    auto [s, e] = midpoint(v);
    return std::abs(d - s * pow2(e)) <= d * 0x1p-48;
  };
  if (u < 0x7F800000 && near(u)) {
    int c = cmpmid(w, q, u);
    if (c > 0 || (c == 0 && (u & 1))) return u + 1;
  }
  if (u > 0 && near(u - 1)) {
    int c = cmpmid(w, q, u - 1);
    if (c < 0 || (c == 0 && (u & 1))) return u - 1;
  }
  return u;
}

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
  if (r.what == realscan::nan)
    return std::bit_cast<float>(realbits::quietnan | (r.neg ? realbits::sign : 0));
  if (r.nd == 0) return withsign(r.neg, 0.0f);  // no digit, or zeros only
  // Digits and a power of ten that are both exact as 32-bit reals give the nearest real in one
  // rounded multiplication or division.
  if (exactfloat && r.digits <= std::uint64_t{1} << 24 && r.scale >= -10 && r.scale <= 10) {
    float d = static_cast<float>(r.digits);
    return withsign(r.neg, r.scale < 0 ? d / tens[-r.scale] : d * tens[r.scale]);
  }
  return withsign(r.neg, std::bit_cast<float>(nearest(r.digits, r.nd, r.scale)));
}

std::size_t realend(std::string_view s) { return scanreal<true>(s).end; }

std::int16_t intconv(std::string_view s) {
  return static_cast<std::int16_t>(static_cast<std::uint16_t>(scanint<false>(s).v));
}

std::size_t intend(std::string_view s) { return scanint<true>(s).end; }

}  // namespace varnook
