// The 32-bit real that a decimal text stands for, worked out with integers alone: no floating
// point anywhere, so that it can check the real conversion rather than agree with it.
#pragma once

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace varnook {

namespace exact {

// A non-negative integer of any size: 32-bit limbs, least significant first.
class big {
 public:
  explicit big(std::uint64_t v = 0) {
    for (; v; v >>= 32) d_.push_back(static_cast<std::uint32_t>(v));
  }
  big& mul(std::uint32_t m) {
    std::uint64_t carry = 0;
    for (auto& x : d_) {
      std::uint64_t t = std::uint64_t{x} * m + carry;
      x = static_cast<std::uint32_t>(t);
      carry = t >> 32;
    }
    if (carry) d_.push_back(static_cast<std::uint32_t>(carry));
    return trim();
  }
  big& shl(std::size_t n) {
    if (d_.empty()) return *this;
    d_.insert(d_.begin(), n / 32, 0);
    if (n % 32) {
      std::uint32_t carry = 0;
      for (auto& x : d_) {
        std::uint32_t next = x >> (32 - n % 32);
        x = x << (n % 32) | carry;
        carry = next;
      }
      if (carry) d_.push_back(carry);
    }
    return *this;
  }
  big& sub(const big& b) {  // b must not exceed *this
    std::int64_t borrow = 0;
    for (std::size_t i = 0; i < d_.size(); ++i) {
      std::int64_t t = std::int64_t{d_[i]} - borrow - (i < b.d_.size() ? b.d_[i] : 0);
      borrow = t < 0;
      d_[i] = static_cast<std::uint32_t>(t + (borrow << 32));
    }
    return trim();
  }
  std::size_t bits() const {
    return d_.empty() ? 0 : 32 * (d_.size() - 1) + std::bit_width(d_.back());
  }
  friend int cmp(const big& a, const big& b) {
    if (a.d_.size() != b.d_.size()) return a.d_.size() < b.d_.size() ? -1 : 1;
    for (std::size_t i = a.d_.size(); i-- > 0;)
      if (a.d_[i] != b.d_[i]) return a.d_[i] < b.d_[i] ? -1 : 1;
    return 0;
  }

 private:
  big& trim() {
    while (!d_.empty() && d_.back() == 0) d_.pop_back();
    return *this;
  }
  std::vector<std::uint32_t> d_;
};

inline big pow10(std::uint64_t d, long long e) {
  big b(d);
  for (; e > 0; --e) b.mul(10);
  return b;
}

// The bits of the real nearest to p / q (q > 0), ties to even, subnormals kept, infinity when
// it is too large: the 24-bit significand m of m * 2^-k is found by long division.
inline std::uint32_t nearest(const big& p, const big& q) {
  if (p.bits() == 0) return 0;
  long long k = 23 - static_cast<long long>(p.bits()) + static_cast<long long>(q.bits());
  std::uint32_t m = 0;
  big r, den;
  for (int pass = 0; pass < 2; ++pass) {
    k = std::min(k, 149LL);  // the ulp of the subnormals is 2^-149
    r = p, den = q;
    if (k >= 0)
      r.shl(static_cast<std::size_t>(k));
    else
      den.shl(static_cast<std::size_t>(-k));
    m = 0;
    for (int bit = 25; bit >= 0; --bit) {
      big step = den;
      step.shl(static_cast<std::size_t>(bit));
      if (cmp(r, step) >= 0) {
        r.sub(step);
        m |= 1u << bit;
      }
    }
    if (m >= 1u << 23 || k == 149) break;
    ++k;  // the first estimate can be one bit short
  }
  int half = cmp(r.shl(1), den);
  if (half > 0 || (half == 0 && (m & 1))) ++m;
  if (m == 1u << 24) m >>= 1, --k;
  if (m < 1u << 23) return m;  // subnormal, or zero
  long long e = 150 - k;       // biased exponent of m * 2^-k
  if (e >= 255) return 0x7F800000;
  return static_cast<std::uint32_t>(e) << 23 | (m - (1u << 23));
}

inline bool space(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }
inline bool digit(char c) { return c >= '0' && c <= '9'; }

// The bits of the real conversion of text, read as the control files' number form.
inline std::uint32_t realbits(std::string_view s) {
  std::size_t i = 0, n = s.size();
  while (i < n && space(s[i])) ++i;
  bool sign = i < n && (s[i] == '+' || s[i] == '-');
  std::uint32_t neg = sign && s[i] == '-' ? 0x80000000u : 0;
  if (sign) {
    ++i;
    if (s.substr(i, 3) == "INF") return neg | 0x7F800000u;
    if (s.substr(i, 3) == "NAN") return neg | 0x7FC00000u;
  }
  std::string kept;   // significant digits, at most 18
  long long exp = 0;  // the value is kept * 10^exp
  bool point = false, any = false;
  for (; i < n && (digit(s[i]) || (s[i] == '.' && !point)); ++i) {
    if (s[i] == '.') {
      point = true;
    } else if (kept.empty() && s[i] == '0') {
      any = true;
      exp -= point;
    } else if (kept.size() < 18) {
      any = true;
      kept += s[i];
      exp -= point;
    } else {
      exp += !point;
    }
  }
  if (!any || kept.empty()) return neg;
  if (i < n && (s[i] == 'e' || s[i] == 'E')) {
    std::size_t j = i + 1;
    bool eneg = j < n && s[j] == '-';
    if (j < n && (s[j] == '+' || s[j] == '-')) ++j;
    long long e = 0;
    for (; j < n && digit(s[j]); ++j) e = std::min(e * 10 + (s[j] - '0'), 1000000000LL);
    exp += eneg ? -e : e;
  }
  long long top = exp + static_cast<long long>(kept.size());  // 10^(top-1) <= value < 10^top
  if (top - 1 >= 39) return neg | 0x7F800000u;                // at least 10^39
  if (top <= -46) return neg;                                 // below half the least subnormal
  std::uint64_t d = std::stoull(kept);
  return neg | (exp >= 0 ? nearest(pow10(d, exp), big(1)) : nearest(big(d), pow10(1, -exp)));
}

}  // namespace exact

}  // namespace varnook
