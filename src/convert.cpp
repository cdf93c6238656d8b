#include <algorithm>
#include <bit>
#include <charconv>
#include <cstdint>
#include <limits>

#include "reader.h"

void strnncpy(unsigned char* target, std::string_view source, std::size_t len) {
  std::size_t n = 0;
  for (; n < len && n < source.size() && source[n] != '\0'; ++n)
    target[n] = static_cast<unsigned char>(source[n]);
  for (std::size_t i = n; i < len; ++i) target[i] = 0;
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

}  // namespace

float realconv(std::string_view s) {
  std::size_t i = skipspace(s);
  bool signed_ = i < s.size() && (s[i] == '+' || s[i] == '-');
  bool neg = signed_ && s[i] == '-';
  if (signed_) {
    std::string_view word = s.substr(++i, 3);
    if (word == "INF") return withsign(neg, std::numeric_limits<float>::infinity());
    if (word == "NAN") return std::bit_cast<float>(neg ? 0xFFC00000u : 0x7FC00000u);
  }
  // The first 18 significant digits, and the power of ten that scales them.
  constexpr int keep = 18;
  char num[keep + 16];
  int nd = 0;
  long scale = 0;
  bool any = false, point = false;
  for (; i < s.size(); ++i) {
    char c = s[i];
    if (c == '.' && !point) {
      point = true;
      continue;
    }
    if (!digit(c)) break;
    any = true;
    if (nd == 0 && c == '0') {
      scale -= point;
    } else if (nd < keep) {
      num[nd++] = c;
      scale -= point;
    } else {
      scale += !point;
    }
  }
  if (!any || nd == 0) return withsign(neg, 0.0f);
  if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
    std::size_t j = i + 1;
    bool eneg = j < s.size() && s[j] == '-';
    if (j < s.size() && (s[j] == '+' || s[j] == '-')) ++j;
    long e = 0;
    for (; j < s.size() && digit(s[j]); ++j) e = std::min(e * 10 + (s[j] - '0'), 100000L);
    scale += eneg ? -e : e;
  }
  // Read back as one canonical number, rounded once to the nearest 32-bit real.
  num[nd] = 'e';
  auto [end, ec] = std::to_chars(num + nd + 1, num + sizeof num, scale);
  float v = 0;
  if (std::from_chars(num, end, v).ec == std::errc::result_out_of_range)
    v = scale > 0 ? std::numeric_limits<float>::infinity() : 0.0f;
  return withsign(neg, v);
}

std::int16_t intconv(std::string_view s) {
  std::size_t i = skipspace(s);
  bool neg = i < s.size() && s[i] == '-';
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
  std::uint32_t v = 0;
  for (; i < s.size() && digit(s[i]); ++i) v = v * 10 + static_cast<std::uint32_t>(s[i] - '0');
  if (neg) v = 0u - v;
  return static_cast<std::int16_t>(static_cast<std::uint16_t>(v));
}
