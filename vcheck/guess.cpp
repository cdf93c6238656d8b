#include "vcheck/guess.h"

#include <algorithm>

#include "common/cp1252.h"
#include "common/utf8.h"
#include "core/convert.h"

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

bool lower(unsigned char c) { return c >= 'a' && c <= 'z'; }

// Not a letter or a digit of any code page: a space, an end, a sign of ASCII.
bool apart(unsigned char c) { return c < 0x80 && !ascii(c) && !digit(static_cast<char>(c)); }

// Where Windows-1252 punctuation from 0x80 to 0x9F stands at text[i] as punctuation does.
bool punctuation(std::string_view text, std::size_t i, bool known) {
  auto at = [&](std::size_t j) {
    return j < text.size() ? static_cast<unsigned char>(text[j]) : 0;
  };
  unsigned char c = at(i), before = i ? at(i - 1) : 0, after = at(i + 1);
  auto wordend = [&](std::size_t j) {  // a closing quote after a word, from j on
    for (; j < text.size(); ++j) {
      unsigned char q = at(j);
      if ((q == 0x93 || q == 0x94) && !apart(at(j - 1)) && apart(at(j + 1))) return true;
    }
    return false;
  };
  switch (c) {
    case 0x96:  // en dash
    case 0x97:  // em dash
      return (before == ' ' && after == ' ') ||
             (digit(static_cast<char>(before)) && digit(static_cast<char>(after)));
    case 0x84:  // low double quote, German
    case 0x93:  // left double quote
      return apart(before) && ascii(after) && wordend(i + 2);
    case 0x92:  // right single quote, as an apostrophe
      return lower(before) && lower(after);
    case 0x85:  // ellipsis
      return (known || (ascii(before) && (before | 0x20) != 'l' && (before | 0x20) != 'j')) &&
             apart(after);
    default:
      return false;
  }
}

// A unit or a currency that people write beside a number, which no field stores.
struct unit {
  std::string_view text;
  bool currency;
};
constexpr unit units[] = {
    {"EUR", true},      {"USD", true},  {"GBP", true},  {"CHF", true},          {"DM", true},
    {"kr", true},       {"Fr.", true},  {"$", true},    {"\xE2\x82\xAC", true}, {"\x80", true},
    {"\xC2\xA3", true}, {"\x9C", true}, {"\xA3", true}, {"kg", false},          {"lbs", false},
    {"lb", false},      {"oz", false},  {"gr", false},  {"g", false},
};

bool sameletters(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return (ascii(static_cast<unsigned char>(x)) ? x | 0x20 : x) ==
                  (ascii(static_cast<unsigned char>(y)) ? y | 0x20 : y);
         });
}

// Takes a unit off the front (or the back) of t, and the blanks between: which, or null.
const unit* takeunit(std::string_view& t, bool front) {
  for (const unit& u : units) {
    if (t.size() <= u.text.size()) continue;
    std::string_view part = front ? t.substr(0, u.text.size()) : t.substr(t.size() - u.text.size());
    if (!sameletters(part, u.text)) continue;
    std::string_view rest = front ? t.substr(u.text.size()) : t.substr(0, t.size() - u.text.size());
    unsigned char next = static_cast<unsigned char>(front ? rest.front() : rest.back());
    if (ascii(next)) continue;  // part of a word
    std::size_t a = rest.find_first_not_of(" \t"), b = rest.find_last_not_of(" \t");
    if (a == std::string_view::npos) return nullptr;
    t = rest.substr(a, b + 1 - a);
    return &u;
  }
  return nullptr;
}

// A number as vcompile reads it, whole: a sign, digits, and at most one point among them.
bool plain(std::string_view t) {
  if (!t.empty() && (t[0] == '+' || t[0] == '-')) t.remove_prefix(1);
  std::size_t points = static_cast<std::size_t>(std::count(t.begin(), t.end(), '.'));
  return points <= 1 && std::any_of(t.begin(), t.end(), [](char c) { return digit(c); }) &&
         std::all_of(t.begin(), t.end(), [](char c) { return digit(c) || c == '.'; });
}

meant grouped(std::string_view t);

}  // namespace

std::size_t cp1252at(std::string_view text, bool known) {
  auto at = [&](std::size_t i) {
    return i < text.size() ? static_cast<unsigned char>(text[i]) : 0;
  };
  for (std::size_t i = 0; i < text.size(); ++i) {
    unsigned char c = at(i), before = i ? at(i - 1) : 0, after = at(i + 1);
    sign g = odd(c);
    if (g == sign::beside && (ascii(before) || ascii(after))) return i;
    if (g == sign::between && ascii(before) && ascii(after)) return i;
    if (c == 0x80 && !ascii(before) && before < 0x80 && !ascii(after) && after < 0x80) return i;
    if (c >= 0x80 && c < 0xA0 && punctuation(text, i, known)) return i;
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
  const unit* u = takeunit(t, true);
  if (!u) u = takeunit(t, false);
  if (!u) return grouped(t);
  meant m = plain(t) ? meant{std::string(t), {}, {}} : grouped(t);
  if (!m.number.empty()) m.dropped = u->currency ? "currency" : "unit";
  return m;
}

namespace {

// What t, trimmed, most likely meant when it is digits grouped by points and commas.
meant grouped(std::string_view t) {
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
    return {at(len), {}, {}};
  }
  if (seps.size() == 1 && commas == 1) {  // 8,50: a decimal comma, or a thousands one
    if (len == 3 && first <= 3) return {at(len), at(0), {}};
    return {at(len), {}, {}};
  }
  if (seps.size() < 2 || first > 3 || !threes || len != 3)
    return {};  // 1.234.567 or 1,234,567: thousands
  return {at(0), {}, {}};
}

}  // namespace

}  // namespace varnook
