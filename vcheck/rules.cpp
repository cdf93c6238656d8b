#include "vcheck/rules.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <iterator>
#include <limits>
#include <string_view>

#include "common/cp1252.h"
#include "common/cp437.h"
#include "common/fields.h"
#include "common/report.h"
#include "common/utf8.h"
#include "core/bitcast.h"
#include "core/convert.h"
#include "core/names.h"
#include "core/realbits.h"
#include "core/splitter.h"
#include "vcheck/guess.h"
#include "vcheck/standin.h"
#include "vcheck/words.h"

namespace varnook {

namespace {

// Spaces and tabs: what an editor shows as nothing before a line's first sign.
bool blankchar(char c) { return c == ' ' || c == '\t'; }

bool has(std::string_view s, char from, char to) {
  return std::any_of(s.begin(), s.end(), [=](char c) { return c >= from && c <= to; });
}

// The blanks that start a line, named: "a space", "2 tabs", "spaces and tabs".
std::string blanks(std::string_view s) {
  std::string_view b = s.substr(0, lead(s));
  auto tabs = static_cast<std::size_t>(std::count(b.begin(), b.end(), '\t'));
  if (tabs != 0 && tabs != b.size()) return "spaces and tabs";
  std::string one = tabs ? "tab" : "space";
  return b.size() == 1 ? "a " + one : count(b.size(), one);
}

std::string quoted(std::string_view bytes) {
  std::string q = "\"";  // appended, not joined with +: GCC 12 warns falsely of the join
  q += utf8(bytes);
  q += '"';
  return q;
}

std::string quotedutf8(std::string_view text) {
  std::string q = "\"";
  q += text;
  q += '"';
  return q;
}

// The value of slot t in rec as a message shows it: a text in quotes.
std::string valuetext(const unsigned char* rec, const target& t) {
  std::string v = value(rec, t);
  return t.how == conv::text ? quoted(v) : v;
}

// True when s holds a byte beyond ASCII; gathered without a branch, so that the test is quick
// where all is ASCII.
bool highbytes(std::string_view s) {
  unsigned high = 0;
  for (char c : s) high |= static_cast<unsigned char>(c);
  return (high & 0x80u) != 0;
}

// The index of the first byte beyond ASCII in s, when s is valid UTF-8 holding such bytes.
std::size_t utf8at(std::string_view s) {
  std::size_t first = std::string_view::npos;
  for (std::size_t i = 0; i < s.size();) {
    std::size_t at = i;
    long cp = decode(s, i);
    if (cp < 0) return std::string_view::npos;
    if (cp >= 0x80 && first == std::string_view::npos) first = at;
  }
  return first;
}

// The position of an INF or NAN word in s in any case, when realconv does not read it.
std::size_t unreadword(std::string_view s) {
  std::size_t i = lead(s);
  if (i == s.size() || digit(s[i])) return std::string_view::npos;
  bool sign = s[i] == '+' || s[i] == '-';
  std::string_view word = s.substr(i + sign, 3);
  using realbits::infword, realbits::nanword;
  if (!samename(word, infword) && !samename(word, nanword)) return std::string_view::npos;
  if (sign && (word == infword || word == nanword)) return std::string_view::npos;  // read
  return i + sign;
}

// The keys of the causes that gather, one range of each rule.
enum : std::uint64_t {
  utf8key = 1,
  cp1252key,
  lackskey = 1ull << 32,   // and the code point
  numberkey = 2ull << 32,  // and the slot, and whether a number was read
};

// A finding of kind lvl on the line that s sees, about its item.
finding at(const seen& s, std::size_t col, std::string what, level lvl = level::warning) {
  return {s.l->nr, col, lvl, std::move(what), s.item.nr, {}, false};
}

// f, with the value that the line's slot holds in the record.
finding about(const seen& s, finding f) {
  f.values.emplace_back(s.l->slot, value(s.rec, s.k.compilepass.targets[s.l->slot]));
  return f;
}

std::string name(const seen& s, std::size_t slot) { return fieldname(s.k, slot); }
std::string entry(const seen& s) { return std::string(s.k.entry); }
const target& slotof(const seen& s) { return s.k.compilepass.targets[s.l->slot]; }

// The text of the line as the file holds it, a byte-order mark on line 1 left out.
std::string_view filetext(const seen& s) {
  std::size_t skip = s.l->nr == 1 && s.file.bom ? std::min<std::size_t>(3, s.l->text.size()) : 0;
  return s.l->text.substr(skip);
}

// The first sign on a line, when blanks stand before it and it is one that they hide: a
// terminator's "&", a comment's "*" or ";". 0 if none.
char blanked(std::string_view t) {
  std::size_t first = lead(t);
  return first != 0 && first != t.size() && std::strchr("&*;", t[first]) ? t[first] : '\0';
}

std::string blankbefore(const seen& s) {
  std::string_view t = s.l->text;
  char c = blanked(t);
  std::string line =
      c == '&' ? "a terminator line, so the " + entry(s) + " goes on past it" : "a comment line";
  return blanks(t) + " before \"" + c + "\" makes this a data line, not " + line;
}

std::string removeit(const seen& s) {
  return std::string("; remove ") + (lead(s.l->text) == 1 ? "it" : "them") +
         ", or let vcheck --fix do it";
}

// ---- every line

bool carriagereturns(const seen& s, outbox& out) {
  const linefacts& f = s.l->facts;
  if (f.crs > 1) {
    out.put(at(s, f.cr,
               std::to_string(f.crs) +
                   " carriage returns without a line feed: vcompile ends lines only at line "
                   "feeds, so all the lines they end are read as this one line; save the file "
                   "with LF or CR LF line ends, or let vcheck --fix end them",
               level::error));
  } else if (f.crs == 1) {
    finding x = at(s, f.cr,
                   "carriage return without a line feed: vcompile drops it and reads what "
                   "stands on both sides of it as one line");
    if (s.l->k == seenline::data && s.l->slot < s.k.compilepass.targets.size()) {
      x.what += "; " + name(s, s.l->slot) + " is " + valuetext(s.rec, slotof(s));
      out.put(about(s, std::move(x)));
    } else {
      x.item = 0;  // nothing stored
      out.put(std::move(x));
    }
  }
  return false;
}

// ---- data lines past an item's last slot

// Why an over-long item most likely is one: what made its first line a data line, or blanks
// before the "&" that should have closed it.
std::string overlongcause(const seen& s) {
  std::string_view t = s.l->text;
  if (blanked(t) == '&')
    return blanks(t) + " before \"&\" makes this line a data line, not a terminator line; " +
           (lead(t) == 1 ? "remove it" : "remove them");
  switch (s.item.first) {
    case opener::blank:
      return "the blank line that opens it moves every later line one field down; remove it";
    case opener::blanked:
      return count(s.item.blanks, "blank") + " before \"" + s.item.sign + "\" at line " +
             std::to_string(s.item.begun) + " make it a data line; remove them";
    case opener::hash:
      return "the \"#\" line that opens it begins no comment; begin a comment with \"*\" or "
             "\";\"";
    case opener::bom:
      return "the byte-order mark made line 1 a data line; remove the mark, or let vcheck --fix "
             "remove it";
    case opener::text:
      break;
  }
  return "is an \"&\" line missing?";
}

bool overlong(const seen& s, outbox& out) {
  if (s.l->slot != s.k.compilepass.targets.size()) return false;
  finding f = at(s, 0,
                 entry(s) + " begun at line " + std::to_string(s.item.begun) + " has more than " +
                     count(s.k.compilepass.targets.size(), "data line") + ": ",
                 level::error);
  if (s.l->beyond) {
    f.what += "vcompile would stop the run here too; " + overlongcause(s);
  } else {
    f.what += "vcompile stops the run here, and this " + entry(s) +
              " and everything after it are not compiled (vcheck reads on); " + overlongcause(s);
    f.stops = true;
  }
  out.put(std::move(f));
  return true;
}

bool blankedpast(const seen& s, outbox& out) {
  if (s.l->slot > s.k.compilepass.targets.size() && blanked(s.l->text))
    out.put(at(s, lead(s.l->text) + 1, blankbefore(s) + removeit(s)));
  return false;
}

// ---- data lines that fill a slot

bool blankopens(const seen& s, outbox& out) {
  if (s.l->slot == 0 && s.item.first == opener::blank)
    out.put(at(s, 0,
               "blank line opens " + an(s.k) + ": it is stored as its " + name(s, 0) +
                   ", and every later line of the " + entry(s) +
                   " moves one field down; remove it"));
  return false;
}

bool byteordermark(const seen& s, outbox& out) {
  if (s.l->nr != 1 || !s.file.bom || s.l->text.size() < 3) return false;
  std::string_view rest = s.l->text.substr(3);
  char c = rest.empty() ? '\0' : rest[0];
  std::string what = c == '*' || c == ';' ? "the first line, a comment, is read as a data line"
                     : c == '&'           ? "the first line, a terminator, is read as a data line"
                                          : "the first line's text begins with them";
  std::string moved = c == '*' || c == ';' || c == '&'
                          ? ", and every later line fills the field after the one meant"
                          : "";
  out.put(about(
      s, at(s, 1,
            "a UTF-8 byte-order mark begins the file: vcompile reads its 3 bytes as "
            "text, so " +
                what + ": " + name(s, s.l->slot) + " is stored as " + valuetext(s.rec, slotof(s)) +
                moved + "; remove the mark, or let vcheck --fix remove it",
            level::error)));
  return false;
}

bool blanksbefore(const seen& s, outbox& out) {
  if (!blanked(s.l->text)) return false;
  const target& t = slotof(s);
  out.put(about(s, at(s, lead(s.l->text) + 1,
                      blankbefore(s) + ": it is stored as " + name(s, s.l->slot) +
                          (t.how == conv::text ? "" : ", " + value(s.rec, t)) + removeit(s))));
  return true;
}

bool hashopens(const seen& s, outbox& out) {
  if (s.l->slot != 0 || s.item.first != opener::hash) return false;
  out.put(about(
      s, at(s, lead(s.l->text) + 1,
            "\"#\" does not begin a comment line: this line, most likely meant as "
            "one, is stored as " +
                name(s, 0) + " " + valuetext(s.rec, slotof(s)) + ", and every later line of the " +
                entry(s) + " moves one field down; begin a comment with \"*\" or \";\"")));
  return false;
}

bool nulbyte(const seen& s, outbox& out) {
  if (!s.l->facts.nul) return false;
  out.put(about(s, at(s, s.l->facts.nul,
                      "NUL byte: the line's text ends here and the rest is dropped; " +
                          name(s, s.l->slot) + " is " + valuetext(s.rec, slotof(s)))));
  return false;
}

// ---- number lines

std::string stored(const seen& s) {
  return name(s, s.l->slot) + " is stored as " + value(s.rec, slotof(s));
}

bool longline(const seen& s, outbox& out) {
  std::size_t len = s.l->facts.len;
  if (len > splitter::maxtext)
    out.put(about(s, at(s, splitter::maxtext + 1,
                        "line of " + std::to_string(len) + " characters: only its first " +
                            std::to_string(splitter::maxtext) + " are read; " + stored(s))));
  return false;
}

bool blanknumber(const seen& s, outbox& out) {
  std::string_view t = s.l->text;
  if (!blankline(t)) return false;
  std::string n = name(s, s.l->slot);
  out.put(
      about(s, at(s, 0,
                  (t.empty() ? "empty line as " : "blank line as ") + n + ": " + stored(s) +
                      "; write a number here, or remove this line if " + n + " is on the next")));
  return true;
}

std::size_t numberend(const seen& s) {
  return slotof(s).how == conv::real ? realend(s.l->text) : intend(s.l->text);
}

bool notwhole(const seen& s, outbox& out) {
  std::string_view t = s.l->text;
  bool real = slotof(s).how == conv::real;
  std::size_t end = numberend(s);
  if (std::size_t word = real ? unreadword(t) : std::string_view::npos;
      word != std::string_view::npos) {
    out.put(about(s, at(s, word + 1,
                        "INF and NAN are read only in upper case behind a sign: " + stored(s) +
                            "; write +INF, -INF or +NAN")));
    return false;
  }
  if (blankline(t.substr(end))) return false;
  std::string head = end == 0 ? "not a number" : "the number ends here and the rest is ignored";
  meant m = real ? meantnumber(t) : meant{};
  if (m.number.empty()) {
    out.put(about(s, at(s, end + 1, head + ": " + stored(s))));
    return false;
  }
  std::string tail = "write " + m.number;
  if (!m.orelse.empty()) tail += ", or " + m.orelse + " if the comma separates thousands";
  if (!m.dropped.empty()) tail += "; the " + m.dropped + " is not stored";
  std::string many = "write each number as vcompile reads it, as " + m.number + " here";
  if (!m.dropped.empty()) many += "; the " + m.dropped + " is not stored";
  gist g{numberkey | s.l->slot << 1 | (end == 0),
         std::move(head),
         name(s, s.l->slot) + " is stored as ",
         value(s.rec, slotof(s)),
         std::move(tail),
         std::move(many)};
  out.put(about(s, at(s, end + 1, {})), std::move(g));
  return false;
}

bool outofrange(const seen& s, outbox& out) {
  std::size_t end = numberend(s);
  if (end == 0) return false;
  const target& t = slotof(s);
  std::string_view num = s.l->text.substr(0, end);
  if (t.how == conv::real) {
    float v = bitcast<float>(decodefixed32(s.rec + t.f.off));
    std::string_view mant = num.substr(0, num.find_first_of("eE"));
    if (!has(mant, '0', '9')) return false;  // INF or NAN
    if (std::isinf(v))
      out.put(about(s, at(s, 0, "number too large for a 32-bit real: " + stored(s))));
    else if (v == 0 && has(mant, '1', '9'))
      out.put(about(s, at(s, 0, "number too small for a 32-bit real: " + stored(s))));
    return false;
  }
  std::string_view digits = num.substr(num.find_first_not_of(" \t\n\v\f\r+"));
  long long v = 0;
  auto [p, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), v);
  if (ec != std::errc{} || v < std::numeric_limits<std::int16_t>::min() ||
      v > std::numeric_limits<std::int16_t>::max())
    out.put(
        about(s, at(s, 0,
                    name(s, s.l->slot) + " " + std::string(digits) +
                        " does not fit 16 bits: stored as its low 16 bits, " + value(s.rec, t))));
  return false;
}

// ---- text lines

// How a text line's bytes are most likely meant.
enum class form { cp437, utf8, cp1252 };

form formof(std::string_view t) {
  if (!highbytes(t)) return form::cp437;  // ASCII: in every code page the same
  if (utf8at(t) != std::string_view::npos) return form::utf8;
  if (cp1252at(t) != std::string_view::npos) return form::cp1252;
  return form::cp437;
}

// The text as vcompile keeps it: up to a NUL.
std::string_view kept(const seen& s) {
  std::string_view t = filetext(s);
  const linefacts& f = s.l->facts;
  std::size_t skip = s.l->text.size() - t.size();
  return f.nul ? t.substr(0, f.nul - 1 > skip ? f.nul - 1 - skip : 0) : t;
}

bool toolong(const seen& s, outbox& out) {
  const linefacts& f = s.l->facts;
  std::size_t bytes = f.nul ? f.nul - 1 : f.len, keep = slotof(s).f.width - 1;
  std::size_t chars = bytes;  // as code page 437 stores them: one byte each
  std::string_view t = kept(s);
  if (formof(t) == form::utf8) {
    chars = s.l->text.size() - t.size();  // the mark's bytes, which vcompile keeps
    for (std::size_t i = 0; i < t.size(); ++chars) decode(t, i);
  }
  if (bytes <= keep) return false;
  std::string n = name(s, s.l->slot), stored = valuetext(s.rec, slotof(s));
  std::string size =
      chars == bytes ? count(chars, "character")
                     : count(chars, "character") + ", " + count(bytes, "byte") + " in this file,";
  if (chars > keep)
    out.put(about(s, at(s, keep + 1,
                        n + " of " + size + " is longer than its " + std::to_string(keep) +
                            ": stored as " + stored)));
  else
    out.put(about(s, at(s, keep + 1,
                        n + " of " + size + " is cut at its " + std::to_string(keep) +
                            " bytes: stored as " + stored +
                            "; in code page 437 it fits, so convert the file, or let vcheck "
                            "--fix do it")));
  return false;
}

bool encoding(const seen& s, outbox& out) {
  std::string_view t = filetext(s);
  std::size_t skip = s.l->text.size() - t.size();
  form fm = formof(t);
  if (fm == form::cp437) return false;
  std::string reads = valuetext(s.rec, slotof(s));
  const std::string tail = "save the file in code page 437, or let vcheck --fix convert it";
  const std::string lead = "the shop shows code page 437, so it reads ";
  if (fm == form::utf8) {
    out.put(about(s, at(s, skip + utf8at(t) + 1, {})),
            {utf8key, "text in UTF-8", lead, reads, tail, {}});
    return false;
  }
  out.put(about(s, at(s, skip + cp1252at(t) + 1, {})),
          {cp1252key,
           "text most likely in Windows-1252 or Latin-1",
           lead,
           reads + ", not " + quotedutf8(from1252(value(s.rec, slotof(s)))),
           tail,
           {}});
  return false;
}

// A character that code page 437 lacks, at a column of a line, given as a finding.
void lacking(const seen& s, outbox& out, long cp, std::size_t col, std::string_view bytes,
             std::string_view meant) {
  std::string c, hex = "U+0000";
  pututf8(c, cp);
  static constexpr char digits[] = "0123456789ABCDEF";
  for (std::size_t i = 0; i < 4; ++i) hex[5 - i] = digits[(cp >> (4 * i)) & 0xF];
  if (cp > 0xFFFF) hex = "U+" + std::to_string(cp);  // beyond the first plane: rare enough
  std::string head =
      quotedutf8(c) + " (" + hex + ")" + std::string(meant) + " has no character in code page 437";
  std::string_view in = standin(cp);
  std::string tail =
      in.empty() ? "write it otherwise: vcheck --fix cannot convert it"
                 : "write " + quotedutf8(in) + " instead, or let vcheck --fix --replace do it";
  out.put(about(s, at(s, col, {}, level::error)),
          {lackskey | static_cast<std::uint64_t>(cp),
           std::move(head),
           "the shop shows it as " + quoted(bytes) + ", in ",
           valuetext(s.rec, slotof(s)),
           std::move(tail),
           {}});
}

bool lacks(const seen& s, outbox& out) {
  std::string_view t = kept(s);
  std::size_t skip = s.l->text.size() - t.size();
  form fm = formof(t);
  if (fm == form::cp437) return false;
  // Each character once a line, at its first column.
  auto before = [&](std::size_t upto, long cp) {
    for (std::size_t i = 0; i < upto;) {
      long c = fm == form::utf8 ? decode(t, i) : cp1252(static_cast<unsigned char>(t[i++]));
      if (c == cp) return true;
    }
    return false;
  };
  for (std::size_t i = 0; i < t.size();) {
    std::size_t from = i;
    long cp = fm == form::utf8 ? decode(t, i) : cp1252(static_cast<unsigned char>(t[i++]));
    if (cp < 0x80 || cp437byte(cp) >= 0 || before(from, cp)) continue;
    lacking(s, out, cp, skip + from + 1, t.substr(from, i - from),
            fm == form::cp1252 ? ", most likely meant by its Windows-1252 byte," : "");
  }
  return false;
}

// ---- items

// Where an item's own lines hold what looks like the first lines of the next one.
bool missing(const seen& s, outbox& out) {
  const auto& slots = s.k.compilepass.targets;
  const std::size_t m = s.k.minlines;  // the lines every item gives
  const auto& shapes = s.item.shapes;
  auto fits = [&](std::size_t from) {
    for (std::size_t j = 0; j < m; ++j) {
      shape sh = shapes[from + j].sh;
      if (slots[j].how != conv::text ? sh != shape::number : j < 2 && sh != shape::text)
        return false;
    }
    return true;
  };
  for (std::size_t at = m; at <= slots.size() && at + m <= s.item.nshapes; ++at) {
    if (!fits(at)) continue;
    std::string names;
    for (std::size_t j = 0; j < m; ++j) names += (j ? ", " : "") + fieldword(s.k, j);
    finding f{shapes[at].nr,
              0,
              level::error,
              "an \"&\" line is most likely missing before this line: it and the " +
                  count(m - 1, "line") + " after it have the shape of " + an(s.k) +
                  (m < slots.size() ? "'s first lines (" : " (") + names + ")",
              s.item.nr,
              {},
              false};
    if (at < slots.size()) {
      f.what += ", and are stored as " + fieldword(s.k, at) + " to " +
                fieldword(s.k, std::min(at + m, slots.size()) - 1) + " of the " + entry(s) +
                " begun at line " + std::to_string(s.item.begun);
      if (s.l->closes && !s.l->beyond)
        for (std::size_t j = at; j < std::min(at + m, slots.size()); ++j)
          f.values.emplace_back(j, value(s.rec, slots[j]));
    }
    out.put(std::move(f));
    return false;
  }
  return false;
}

constexpr unsigned char zeros[products::size]{};  // as many as the widest field

// Fields that an item with too few lines does not give: carried over, or never set.
bool left(const seen& s, outbox& out) {
  const auto& slots = s.k.compilepass.targets;
  std::string carried, unset;
  finding f = at(s, 0, "");
  auto add = [&](std::string& list, std::size_t i) {
    list += (list.empty() ? "" : ", ") + name(s, i) + " " + valuetext(s.rec, slots[i]);
    f.values.emplace_back(i, value(s.rec, slots[i]));
  };
  for (std::size_t i = s.item.filled; i < s.k.minlines; ++i)
    add(s.file.set >> i & 1 ? carried : unset, i);
  for (std::size_t i = std::max(s.item.filled, s.k.minlines); i < slots.size(); ++i)
    if (std::memcmp(s.rec + slots[i].f.off, zeros, slots[i].f.width) != 0)  // else cleared
      add(carried, i);
  if (f.values.empty()) return false;
  if (s.l->beyond) f.values.clear();  // not written
  f.what = entry(s) + " has only " + count(s.item.filled, "data line") + ", so it ";
  if (!carried.empty()) f.what += "carries the previous " + entry(s) + "'s " + carried;
  if (!carried.empty() && !unset.empty()) f.what += " and ";
  if (!unset.empty()) f.what += "leaves " + unset;
  f.what += "; give each a line of its own";
  out.put(std::move(f));
  return false;
}

// ---- the file

bool unended(const seen& s, outbox& out) {
  if (!s.file.open || s.item.blank) return false;  // blank lines at the end lose nothing
  out.put({s.item.begun,
           0,
           level::error,
           "the last " + entry(s) +
               ", begun here, has no terminator line: it is not written; add a line \"&\" "
               "after it",
           s.item.nr,
           {},
           false});
  return false;
}

bool ctrlz(const seen& s, outbox& out) {
  if (s.file.readerr || !s.file.behind) return false;
  out.put({s.file.last + (s.file.lf ? 1 : 0),
           0,
           level::error,
           "a Ctrl-Z (byte 26) ends the file here: the text after it is never read; remove it",
           s.item.nr,
           {},
           false});
  return false;
}

bool noitem(const seen& s, outbox& out) {
  // An item cut short by a stop, or left open, is said already.
  bool said = s.file.stop != 0 || (s.file.open && !s.item.blank);
  if (s.file.items != 0 || said || s.file.readerr) return false;
  out.put({1,
           0,
           level::error,
           "the file holds no " + entry(s) + ": vcompile writes " +
               std::string(s.k.compilepass.out) + " empty from it; each " + entry(s) +
               " is its lines and then a line \"&\"",
           0,
           {},
           false});
  return false;
}

constexpr rule table[] = {
    {scope::line, carriagereturns},
    {scope::past, overlong},
    {scope::past, blankedpast},
    {scope::filled, blankopens},
    {scope::filled, byteordermark},
    {scope::filled, blanksbefore},
    {scope::filled, hashopens},
    {scope::filled, nulbyte},
    {scope::number, longline},
    {scope::number, blanknumber},
    {scope::number, notwhole},
    {scope::number, outofrange},
    {scope::text, toolong},
    {scope::text, encoding},
    {scope::text, lacks},
    {scope::item, missing},
    {scope::item, left},
    {scope::file, unended},
    {scope::file, ctrlz},
    {scope::file, noitem},
};

}  // namespace

const std::span<const rule> rules = table;

finding utf16finding() {
  return {1,
          0,
          level::error,
          "the file is in UTF-16 (what Windows calls \"Unicode\"): vcompile reads it byte by "
          "byte, a NUL in every character, and compiles nothing as meant; save it in code page "
          "437, or let vcheck --fix convert it",
          0,
          {},
          false};
}

bool blankline(std::string_view s) { return std::all_of(s.begin(), s.end(), blankchar); }

std::size_t lead(std::string_view s) {
  return static_cast<std::size_t>(std::find_if_not(s.begin(), s.end(), blankchar) - s.begin());
}

shape shapeof(std::string_view t) {
  if (blankline(t)) return shape::blank;
  std::size_t end = realend(t);
  return end > 0 && blankline(t.substr(end)) ? shape::number : shape::text;
}

}  // namespace varnook
