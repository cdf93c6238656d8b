#include "vcheck/guess.h"

#include <algorithm>

#include "common/cp1252.h"
#include "common/utf8.h"

namespace varnook {

namespace {

bool ascii(unsigned char c) { return (c | 0x20) >= 'a' && (c | 0x20) <= 'z'; }

// How far a byte from 0xC0 on, a letter of Windows-1252, tells that a word is not code page
// 437: code page 437 has lines, boxes and Greek there, but also signs that its text sets beside
// a letter (30°C, m², 5 µm, ±) and that a Windows-1252 text converted to it holds; those tell
// only between two letters. Its ß at 0xE1, which German text in code page 437 holds inside
// words, and × and ÷ in Windows-1252, tell nothing.
enum class sign { none, between, beside };

sign odd(unsigned char c) {
  if (c < 0xC0 || c == 0xD7 || c == 0xE1 || c == 0xF7) return sign::none;
  switch (c) {
    case 0xE6:  // µ
    case 0xF1:  // ±
    case 0xF6:  // ÷
    case 0xF8:  // °
    case 0xFA:  // ·
    case 0xFD:  // ²
    case 0xFF:  // no-break space
      return sign::between;
    default:
      return sign::beside;
  }
}

bool digit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

std::size_t cp1252at(std::string_view text) {
  auto at = [&](std::size_t i) {
    return i < text.size() ? static_cast<unsigned char>(text[i]) : 0;
  };
  for (std::size_t i = 0; i < text.size(); ++i) {
    unsigned char c = at(i), before = i ? at(i - 1) : 0, after = at(i + 1);
    sign g = odd(c);
    if (g == sign::beside && (ascii(before) || ascii(after))) return i;
    if (g == sign::between && ascii(before) && ascii(after)) return i;
    if (c == 0x80 && !ascii(before) && before < 0x80 && !ascii(after) && after < 0x80) return i;
  }
  return std::string_view::npos;
}

std::string from1252(std::string_view text) {
  std::string out;
  for (char c : text) {
    long cp = cp1252(static_cast<unsigned char>(c));
    pututf8(out, cp < 0 ? 0xFFFD : cp);
  }
  return out;
}

meant meantnumber(std::string_view text) {
  std::size_t from = text.find_first_not_of(" \t"), to = text.find_last_not_of(" \t");
  if (from == std::string_view::npos) return {};
  std::string_view t = text.substr(from, to + 1 - from);
  std::string sign;
  if (t[0] == '+' || t[0] == '-') sign = t[0], t.remove_prefix(1);
  // The groups of digits between the signs, which must be points or commas.
  std::string digits, seps;
  std::size_t groups = 1, len = 0, first = 0;
  bool threes = true;  // every group after the first has three digits
  for (char c : t) {
    if (digit(c)) {
      digits += c, ++len;
      continue;
    }
    if ((c != '.' && c != ',') || len == 0) return {};
    if (groups == 1) first = len;
    if (groups > 1 && len != 3) threes = false;
    seps += c, ++groups, len = 0;
  }
  if (seps.empty() || len == 0) return {};
  std::size_t points = static_cast<std::size_t>(std::count(seps.begin(), seps.end(), '.'));
  std::size_t commas = seps.size() - points;
  auto at = [&](std::size_t decimals) {  // the digits with a point before the last decimals
    std::string n = sign + digits.substr(0, digits.size() - decimals);
    return decimals ? n + "." + digits.substr(digits.size() - decimals) : n;
  };
  if (points && commas) {  // the last sign stands before the decimals, the others group
    char dec = seps.back();
    if (std::count(seps.begin(), seps.end(), dec) != 1 || first > 3 || !threes) return {};
    return {at(len), {}};
  }
  if (seps.size() == 1 && commas == 1) {  // 8,50: a decimal comma, or a thousands one
    if (len == 3 && first <= 3) return {at(len), at(0)};
    return {at(len), {}};
  }
  if (seps.size() < 2 || first > 3 || !threes || len != 3)
    return {};  // 1.234.567 or 1,234,567: thousands
  return {at(0), {}};
}

}  // namespace varnook
