#include "vdump/number.h"

#include <algorithm>
#include <cstdlib>

#include "common/shown.h"
#include "core/bitcast.h"
#include "core/bytes.h"
#include "core/convert.h"
#include "core/names.h"
#include "core/pass.h"
#include "core/realbits.h"
#include "core/splitter.h"

namespace varnook {

namespace {

// Moves i past the digits at s[i]: true if there was one.
bool digits(std::string_view s, std::size_t& i) {
  const std::size_t from = i;
  while (i < s.size() && s[i] >= '0' && s[i] <= '9') ++i;
  return i > from;
}

// True when s is wholly a decimal integer, or a decimal real if not integer: a sign perhaps,
// digits, then for a real a point and digits perhaps (a digit on either side) and an
// exponent perhaps.
bool decimal(std::string_view s, bool integer) {
  std::size_t i = s.starts_with('+') || s.starts_with('-') ? 1 : 0;
  bool some = digits(s, i);
  if (integer) return some && i == s.size();
  if (i < s.size() && s[i] == '.') some = digits(s, ++i) || some;
  if (!some) return false;
  if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
    if (++i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
    if (!digits(s, i)) return false;
  }
  return i == s.size();
}

std::string quoted(std::string_view cell) {
  std::string q = "\"";  // appended, not joined: GCC 12 gives joins a false -Wrestrict alarm
  return (q += shown(cell)) += "\"";
}

// The number text of a trimmed cell as vcompile reads it, its decimal comma made a point; or
// empty with why set when it has a thousands separator.
std::string pointed(std::string_view t, bool comma, bool integer, std::string& why) {
  std::string s(t);
  const char other = comma ? '.' : ',';
  if (s.find(other) != std::string::npos) {
    why = quoted(t) + (comma ? " has a point: where numbers have decimal commas a point is a "
                               "thousands separator, which is not read; write the number "
                               "without it, or use --decimal-point if the sheet's numbers have "
                               "decimal points"
                             : " has a comma: where numbers have decimal points a comma is a "
                               "thousands separator, which is not read; write the number "
                               "without it, or use --decimal-comma if the sheet's numbers have "
                               "decimal commas");
    return {};
  }
  if (comma && !integer) std::replace(s.begin(), s.end(), ',', '.');
  // Spaces, apostrophes and no-break spaces between digits are thousands separators too.
  std::string bare;
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (s[i] == ' ' || s[i] == '\'') continue;
    if (s.compare(i, 2, "\xC2\xA0") == 0 || s.compare(i, 3, "\xE2\x80\xAF") == 0) {
      i += s[i] == '\xC2' ? 1 : 2;
      continue;
    }
    bare += s[i];
  }
  if (bare != s && decimal(bare, integer)) {
    why = quoted(t) + " has a thousands separator, which is not read; write the number without it";
    return {};
  }
  return s;
}

// A number cell longer than a control-file line that vcompile reads whole (the line's text and
// its line feed in one read) would get a value from no line: vcompile would read it cut.
constexpr std::size_t longestnumber = splitter::maxtext - 1;

// Why the number t is too long for a line; empty if it is not.
std::string toolong(std::string_view t) {
  if (t.size() <= longestnumber) return {};
  return "it is a number of " + std::to_string(t.size()) +
         " characters, and vcompile reads at most " + std::to_string(longestnumber) +
         " whole from a line";
}

std::string notnumber(std::string_view cell, std::string_view what) {
  if (trimmed(cell).empty()) return "it is empty, where " + std::string(what) + " is needed";
  return quoted(cell) += " is not wholly " + std::string(what);
}

// True when the decimal s has a digit other than 0 before its exponent.
bool nonzero(std::string_view s) {
  for (char c : s) {
    if (c == 'e' || c == 'E') break;
    if (c >= '1' && c <= '9') return true;
  }
  return false;
}

}  // namespace

std::string_view trimmed(std::string_view s) {
  const std::size_t from = s.find_first_not_of(" \t");
  if (from == std::string_view::npos) return {};
  return s.substr(from, s.find_last_not_of(" \t") - from + 1);
}

std::string readreal(std::string_view cell, bool comma, std::uint32_t& bits) {
  const std::string_view t = trimmed(cell);
  const std::string_view word = t.substr(t.starts_with('+') || t.starts_with('-') ? 1 : 0);
  const std::uint32_t sign = t.starts_with('-') ? realbits::sign : 0;
  if (samename(word, realbits::infword)) {
    bits = sign | realbits::inf;
    return {};
  }
  if (samename(word, realbits::nanword)) {
    bits = sign | realbits::quietnan;
    return {};
  }
  if (samename(word.substr(0, 4), "nan("))
    return "it is a NaN other than nan and -nan, which no control file can give";
  std::string why;
  const std::string s = pointed(t, comma, false, why);
  if (!why.empty()) return why;
  if (!decimal(s, false)) return notnumber(cell, "a number");
  if (std::string far = toolong(s); !far.empty()) return far;
  const std::uint32_t v = realfield(s);
  if (realbits::isinf(v))
    return quoted(t) +
           " is beyond the largest real, 3.4028235e38, and would be stored as "
           "infinity; write inf if that is meant";
  if ((v & ~realbits::sign) == 0 && nonzero(s))
    return quoted(t) +
           " is below the smallest real, 1e-45, and would be stored as 0; write 0 if "
           "that is meant";
  bits = v;
  return {};
}

std::string readcellreal(std::string_view cell, std::uint32_t& bits) {
  if (std::string why = readreal(cell, false, bits); !why.empty()) return why;
  if (realbits::isinf(bits) || realbits::isnan(bits)) return {};  // a text cell's inf or nan
  // The decimal names a double; the cell holds that double, which is rounded, not the decimal.
  const double d = std::strtod(std::string(trimmed(cell)).c_str(), nullptr);
  const auto f = static_cast<float>(d);
  const std::uint32_t v = bitcast<std::uint32_t>(f);
  if (realbits::isinf(v))
    return quoted(trimmed(cell)) +
           " is beyond the largest real, 3.4028235e38, and would be stored as infinity; write "
           "inf if that is meant";
  if ((v & ~realbits::sign) == 0 && d != 0)
    return quoted(trimmed(cell)) +
           " is below the smallest real, 1e-45, and would be stored as 0; write 0 if that is "
           "meant";
  bits = v;
  return {};
}

bool onlypoint(std::string_view cell) {
  const std::string_view t = trimmed(cell);
  const std::size_t at = t.find('.');
  if (at == std::string_view::npos || at == 0 || t.find_first_of(".,", at + 1) != t.npos ||
      t.find(',') != t.npos || t[at - 1] < '0' || t[at - 1] > '9')
    return false;
  std::size_t i = at + 1;
  if (!digits(t, i) || i - at - 1 > 2) return false;
  return decimal(t, false);
}

std::string readint(std::string_view cell, std::string_view name, bool comma, std::int16_t& v) {
  const std::string_view t = trimmed(cell);
  std::string why;
  const std::string s = pointed(t, comma, true, why);
  if (!why.empty()) return why;
  if (!decimal(s, true)) return notnumber(cell, "an integer");
  if (std::string far = toolong(s); !far.empty()) return far;
  long n = 0;
  for (char c : s) n = c >= '0' && c <= '9' ? std::min(n * 10 + (c - '0'), 100000L) : n;
  if (s[0] == '-') n = -n;
  if (n < -32768 || n > 32767)
    return "it is " + shown(s) + ", beyond the 16 bits of " + std::string(name) +
           " (-32768 to 32767)";
  v = intconv(s);
  return {};
}

}  // namespace varnook
