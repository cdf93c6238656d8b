#include "vdump/sheet.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstdio>
#include <vector>

#include "common/cp437.h"
#include "common/utf8.h"
#include "core/convert.h"
#include "core/names.h"
#include "core/realbits.h"
#include "vdump/cells.h"
#include "vdump/ctl.h"

namespace varnook {

// Each row becomes a record as the compiler would build it from a control file: texts in
// code page 437, numbers through the compiler's own conversions. recover() then writes the
// lines and proves, by compiling them, that they give those very records. Every cell is
// checked as it is placed, so that a refusal names its row and column.

namespace {

constexpr std::size_t none = static_cast<std::size_t>(-1);

unsheeted no(std::size_t row, std::size_t column, std::string name, std::string why) {
  return {{}, cellat{row, column, std::move(name), std::move(why)}};
}

bool blank(const std::vector<std::string>& row) {
  return std::all_of(row.begin(), row.end(), [](const std::string& c) { return c.empty(); });
}

// s without the spaces and tabs around it.
std::string_view trimmed(std::string_view s) {
  const std::size_t from = s.find_first_not_of(" \t");
  if (from == std::string_view::npos) return {};
  return s.substr(from, s.find_last_not_of(" \t") - from + 1);
}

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

// Why no byte of code page 437 gives the character at text[at].
std::string nochar(std::string_view text, std::size_t at) {
  std::size_t next = at;
  const long cp = decode(text, next);
  char hex[24];
  if (cp < 0) {
    std::snprintf(hex, sizeof hex, "0x%02X", static_cast<unsigned char>(text[at]));
    return "it holds the byte " + std::string(hex) + ", which is not UTF-8";
  }
  if (cp == 0) return "it holds a NUL, which would end its text";
  std::snprintf(hex, sizeof hex, "U+%04lX", cp);
  return "it holds " + std::string(text.substr(at, next - at)) + " (" + hex +
         "), which code page 437 has no character for";
}

std::string notnumber(std::string_view cell, std::string_view what) {
  if (trimmed(cell).empty()) return "it is empty, where " + std::string(what) + " is needed";
  std::string why = "\"";  // appended, not joined: GCC 12 gives joins a false -Wrestrict alarm
  return ((why += cell) += "\" is not wholly ") += what;
}

// Places a cell in the field of s in rec: returns why it cannot, or empty.
std::string place(unsigned char* rec, const target& s, std::string_view name,
                  std::string_view cell) {
  unsigned char* at = rec + s.f.off;
  const std::string_view t = trimmed(cell);
  if (s.how == conv::text) {
    std::string bytes;
    if (std::size_t bad = cp437(cell, bytes); bad != std::string_view::npos)
      return nochar(cell, bad);
    if (bytes.size() >= s.f.width)
      return "it is " + std::to_string(bytes.size()) + " characters long, and " +
             std::string(name) + " holds at most " + std::to_string(s.f.width - 1);
    std::copy(bytes.begin(), bytes.end(), at);
    return unwritable(rec, s);
  }
  if (s.how == conv::integer) {
    if (!decimal(t, true)) return notnumber(cell, "an integer");
    long v = 0;
    for (char c : t) v = c >= '0' && c <= '9' ? std::min(v * 10 + (c - '0'), 100000L) : v;
    if (t[0] == '-') v = -v;
    if (v < -32768 || v > 32767)
      return "it is " + std::string(t) + ", beyond the 16 bits of " + std::string(name) +
             " (-32768 to 32767)";
    encodefixed16(at, static_cast<std::uint16_t>(intconv(t)));
    return {};
  }
  const std::string_view word = t.substr(t.starts_with('+') || t.starts_with('-') ? 1 : 0);
  const std::uint32_t sign = t.starts_with('-') ? realbits::sign : 0;
  if (samename(word, realbits::infword)) {
    encodefixed32(at, sign | realbits::inf);
  } else if (samename(word, realbits::nanword)) {
    encodefixed32(at, sign | realbits::quietnan);
  } else if (samename(word.substr(0, 4), "nan(")) {
    return "it is a NaN other than nan and -nan, which no control file can give";
  } else if (decimal(t, false)) {
    encodefixed32(at, realfield(t));
  } else {
    return notnumber(cell, "a number");
  }
  return {};
}

// The kind that has a field of the first column of head that names one, or null.
const kind* kindof(const std::vector<std::string>& head) {
  for (const std::string& name : head)
    for (const kind& k : kinds)
      for (std::string_view c : columns(k))
        if (samename(trimmed(name), c)) return &k;
  return nullptr;
}

}  // namespace

unsheeted unsheet(std::string_view text, const kind* type, std::string_view from) {
  if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);  // a byte order mark
  sheet s = readcsv(text);
  if (s.bad) return {{}, s.bad};
  std::vector<std::vector<std::string>>& rows = s.rows;
  while (!rows.empty() && blank(rows.back())) rows.pop_back();
  if (rows.empty()) return no(0, 0, "", "it has no header row");
  const std::vector<std::string>& head = rows[0];
  const kind* k = type ? type : kindof(head);
  if (!k)
    return no(1, 0, "",
              "no column names a field of a catalog, payment or shipper file: use --type "
              "cat|pay|shp");
  // The slot each column fills, none for itemnr: the compiler numbers the records itself.
  const std::span<const std::string_view> names = k->names;
  std::vector<std::size_t> slotof(head.size(), none), colof(names.size(), none);
  constexpr std::string_view twice = "a column of the same name comes before it";
  bool itemnr = false;
  for (std::size_t c = 0; c < head.size(); ++c) {
    const std::string_view name = trimmed(head[c]);
    if (k->itemnr && samename(name, "itemnr")) {
      if (itemnr) return no(1, c + 1, head[c], std::string(twice));
      itemnr = true;
      continue;
    }
    std::size_t j = 0;
    while (j < names.size() && !samename(name, names[j])) ++j;
    if (j == names.size())
      return no(1, c + 1, head[c], "it names no field of " + std::string(k->p.out));
    if (colof[j] != none) return no(1, c + 1, head[c], std::string(twice));
    colof[j] = c;
    slotof[c] = j;
  }
  // Fields the pass clears between records may be left out; the rest may not.
  for (std::size_t j = 0; j < k->minlines; ++j)
    if (colof[j] == none) return no(1, 0, "", "it has no " + std::string(names[j]) + " column");
  std::string bytes;
  std::vector<unsigned char> rec(k->p.size);
  for (std::size_t r = 1; r < rows.size(); ++r) {
    const std::vector<std::string>& row = rows[r];
    if (blank(row))
      return no(r + 1, 0, "", "it is empty, as only rows after the last record may be");
    if (row.size() != head.size())
      return no(r + 1, 0, "",
                "it has " + std::to_string(row.size()) + " cells, and the header row " +
                    std::to_string(head.size()));
    std::fill(rec.begin(), rec.end(), 0);
    for (std::size_t c = 0; c < row.size(); ++c) {
      if (slotof[c] == none) continue;
      if (std::string why = place(rec.data(), k->p.targets[slotof[c]], names[slotof[c]], row[c]);
          !why.empty())
        return no(r + 1, c + 1, head[c], why);
    }
    if (k->itemnr) encodefixed16(rec.data() + k->itemnr->off, static_cast<std::uint16_t>(r));
    bytes.append(reinterpret_cast<const char*>(rec.data()), rec.size());
  }
  recovered got = recover(*k, bytes, from);
  if (got.no) return no(got.no->record + 1, 0, "", got.no->field + ": " + got.no->why);
  return {std::move(got.text), std::nullopt};
}

}  // namespace varnook
