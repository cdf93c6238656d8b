#include "vcheck/guess.h"

#include <algorithm>

#include "common/cp1252.h"
#include "common/utf8.h"

namespace varnook {

namespace {

bool ascii(unsigned char c) { return (c | 0x20) >= 'a' && (c | 0x20) <= 'z'; }

// A letter of Windows-1252 from 0xC0 on that code page 437 shows as no letter, in words.
bool oddletter(unsigned char c) {
  if (c < 0xC0 || c == 0xD7 || c == 0xF7) return false;  // × and ÷ are no letters
  return c != 0xE1 && c != 0xE6 && c != 0xF8 && c != 0xFD;
}

bool digit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

std::size_t cp1252at(std::string_view text) {
  auto at = [&](std::size_t i) {
    return i < text.size() ? static_cast<unsigned char>(text[i]) : 0;
  };
  for (std::size_t i = 0; i < text.size(); ++i) {
    unsigned char c = at(i), before = i ? at(i - 1) : 0, after = at(i + 1);
    if (oddletter(c) && (ascii(before) || ascii(after))) return i;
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
