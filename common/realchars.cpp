#include "common/realchars.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/bitcast.h"
#include "core/convert.h"

namespace varnook {

namespace {

// True when the decimal digits ds times 10 to the power e read back as the real v, by the
// conversion that vcompile itself reads reals with.
bool readsback(long long ds, int e, float v) {
  return realconv(std::to_string(ds) + "e" + std::to_string(e)) == v;
}

// x times 10 to the power k, in doubles: exact powers of ten, at most three roundings.
double scale(double x, int k) {
  static constexpr double tens[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                    1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                    1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
  for (; k > 22; k -= 22) x *= tens[22];
  for (; k < -22; k += 22) x /= tens[22];
  return k >= 0 ? x * tens[k] : x / tens[-k];
}

// The p digits nearest to the positive real v, or a neighbour of them when the nearest fall
// just outside the decimals that read back as v, if any p digits read back: sets ds to them and
// e to the power of ten of their first digit.
bool digits(float v, int p, std::string& ds, int& e) {
  // The nearest whole number, ties to even (the rounding mode every program starts with).
  auto whole = [](double x) { return static_cast<long long>(std::nearbyint(x)); };
  const long long low = whole(scale(1, p - 1)), high = low * 10;
  int ex = static_cast<int>(std::floor(std::log10(static_cast<double>(v))));
  long long d = whole(scale(v, p - 1 - ex));
  if (d >= high) d = whole(scale(v, p - 1 - ++ex));
  if (d < low) d = whole(scale(v, p - 1 - --ex));
  for (long long k : {0LL, -1LL, 1LL}) {
    long long c = d + k;
    if (c <= 0 || !readsback(c, ex - p + 1, v)) continue;
    ds = std::to_string(c);
    e = ex - p + 1 + static_cast<int>(ds.size()) - 1;
    return true;
  }
  return false;
}

}  // namespace

std::string ownrealchars(float v) {
  std::string out = std::signbit(v) ? "-" : "";
  v = std::fabs(v);
  if (v == 0) return out += "0";
  // The fewest digits that read back: nine always do, and where some number of digits does, so
  // does every larger one, so that a halving search finds the fewest.
  std::string ds;
  int e = 0, lo = 1, hi = 9;
  while (lo < hi) {
    int mid = (lo + hi) / 2;
    if (digits(v, mid, ds, e))
      hi = mid;
    else
      lo = mid + 1;
  }
  digits(v, lo, ds, e);
  while (ds.size() > 1 && ds.back() == '0') ds.pop_back();
  const std::size_t n = ds.size();
  std::string sci(1, ds[0]);
  if (n > 1) sci.append(".").append(ds, 1);
  sci.append(e < 0 ? "e-" : "e+");
  if (std::abs(e) < 10) sci += '0';
  sci += std::to_string(std::abs(e));
  std::string fixed;
  if (e >= static_cast<int>(n) - 1) {  // a whole number: all its digits, not the shortest padded
    if (v < 0x1p63f) {
      fixed = std::to_string(static_cast<long long>(v));
    } else {
      char whole[48];
      std::snprintf(whole, sizeof whole, "%.0f", static_cast<double>(v));
      fixed = whole;
    }
  } else if (e >= 0) {
    const auto point = static_cast<std::size_t>(e) + 1;
    fixed.append(ds, 0, point).append(".").append(ds, point);
  } else {
    fixed.append("0.").append(static_cast<std::size_t>(-e - 1), '0').append(ds);
  }
  return out += fixed.size() <= sci.size() ? fixed : sci;
}

namespace {

// Where 2^-13 <= |v| < 2^23: sets up and down to half the gaps from v to the reals above and
// below it (below a power of two the gap is half as wide). There v times a power of ten up to
// 10^12 is exact in a double; false elsewhere.
bool halfgaps(std::uint32_t bits, double& up, double& down) {
  const std::uint32_t ex = bits >> 23 & 0xFF;
  if (ex < 127 - 13 || ex >= 127 + 23) return false;
  up = bitcast<double>(static_cast<std::uint64_t>(ex - 151 + 1023) << 52);
  down = (bits & 0x7FFFFF) != 0 ? up : up / 2;
  return true;
}

// Below this a double's nearest whole number is exact, and nearest finds it.
constexpr double wholes = 0x1p52;

// The whole number nearest x (0 <= x < wholes), ties to even, as the processor rounds.
double nearest(double x) { return (x + wholes) - wholes; }

// Writes at out the shortest text of a real v whose shortest text has at most three decimals,
// as std::to_chars does, and returns its end; null for any other real. The nearest number of
// three decimals (two where three would put two of them between the reals beside v) is then the
// one that reads back as v, and the shortest text is its digits without the zeros at its end.
char* quickrealchars(char* out, float v) {
  const auto bits = bitcast<std::uint32_t>(v);
  double up = 0, down = 0;
  if (!halfgaps(bits, up, down)) return nullptr;
  int places = 3;
  double ten = 1000;
  if ((up + down) * ten >= 1) places = 2, ten = 100;
  if ((up + down) * ten >= 1) return nullptr;
  const double scaled = std::fabs(static_cast<double>(v)) * ten, d = nearest(scaled);
  const double off = d - scaled;
  if (!(std::fabs(off) < (off > 0 ? up : down) * ten)) return nullptr;
  char ds[24];
  const auto all =
      static_cast<int>(std::to_chars(ds, ds + sizeof ds, static_cast<std::uint64_t>(d)).ptr - ds);
  int n = all;  // the digits that count
  while (n > 1 && ds[n - 1] == '0') --n;
  const int e = all - 1 - places;  // the power of ten of the first digit
  if (bits >> 31) *out++ = '-';
  // Plain notation unless scientific is shorter, as realchars has it.
  const int sci = n + (n > 1 ? 1 : 0) + 4;
  const int plain = e >= n - 1 ? e + 1 : e >= 0 ? n + 1 : n + 1 - e;
  if (plain <= sci) {
    if (e >= n - 1) return std::fill_n(std::copy(ds, ds + n, out), e - n + 1, '0');
    if (e >= 0) {
      out = std::copy(ds, ds + e + 1, out);
      *out++ = '.';
      return std::copy(ds + e + 1, ds + n, out);
    }
    *out++ = '0';
    *out++ = '.';
    return std::copy(ds, ds + n, std::fill_n(out, -e - 1, '0'));
  }
  *out++ = ds[0];
  if (n > 1) *out++ = '.', out = std::copy(ds + 1, ds + n, out);
  *out++ = 'e';
  *out++ = e < 0 ? '-' : '+';
  *out++ = static_cast<char>('0' + std::abs(e) / 10);
  *out++ = static_cast<char>('0' + std::abs(e) % 10);
  return out;
}

}  // namespace

char* putrealchars(char* out, float v) {
  if (char* end = quickrealchars(out, v)) return end;
#if defined(VARNOOK_STD_REALCHARS)
  return std::to_chars(out, out + realcharsmost, v).ptr;
#else
  const std::string t = ownrealchars(v);
  return std::copy(t.begin(), t.end(), out);
#endif
}

bool realcharswithin(float v, std::size_t n) {
  // A text with f digits after the point reads back as v when the nearest number of f decimals
  // is nearer v than half the gap to the real beside it on its side; the shortest text is then
  // no longer than the sign, the whole digits, the point and f digits, a carry taking the
  // point's place.
  static constexpr double tens[] = {1e0, 1e1, 1e2, 1e3,  1e4,  1e5, 1e6,
                                    1e7, 1e8, 1e9, 1e10, 1e11, 1e12};
  const auto bits = bitcast<std::uint32_t>(v);
  double up = 0, down = 0;
  if (!halfgaps(bits, up, down)) return false;
  const double x = std::fabs(static_cast<double>(v));
  std::size_t lead = (bits >> 31) + 2;  // the sign, a whole digit and the point
  for (auto whole = static_cast<std::uint32_t>(x); whole >= 10; whole /= 10) ++lead;
  if (n < lead) return false;
  const double ten = tens[std::min<std::size_t>(n - lead, 12)], scaled = x * ten;
  if (scaled >= wholes) return false;
  const double off = nearest(scaled) - scaled;
  return std::fabs(off) < (off > 0 ? up : down) * ten;
}

char* realspellings::put(char* out, float v) {
  const std::uint32_t bits = bitcast<std::uint32_t>(v);
  entry& e = kept_[(bits * 0x9E3779B1u) >> (32 - bits_)];
  if (e.len != 0 && e.bits == bits) {
    std::memcpy(out, e.text, e.len);
    return out + e.len;
  }
  char* const end = putrealchars(out, v);
  if (const auto n = static_cast<std::size_t>(end - out); n <= sizeof e.text) {
    e.bits = bits, e.len = static_cast<unsigned char>(n);
    std::memcpy(e.text, out, n);
  }
  return end;
}

std::string realchars(float v) {
  char buf[realcharsmost];
  return {buf, putrealchars(buf, v)};
}

}  // namespace varnook
