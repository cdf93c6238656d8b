/*
 * Compares single lines with how vcompile reads them, and reports those that it takes otherwise
 * than they look. The line's slot decides which rules apply: below the number of fields it is
 * stored and its value can be quoted, at that number the item is too long, and above it only
 * hidden signs are still reported. Each rule puts at most one finding into the outbox. The rules
 * for an over-long item and for blanks before a sign return true when they report; the others
 * return false in every case.
 */
#include <algorithm>
#include <cstring>
#include <string>

#include "common/fields.h"
#include "common/report.h"
#include "vcheck/rulekit.h"
#include "vcheck/words.h"

namespace varnook::rulekit {

namespace {

// The blanks that start a line, named: "a space", "2 tabs", "spaces and tabs".
std::string blanks(std::string_view s) {
  // Callers have made sure that at least one blank leads the line; with none, the count below
  // would be of 0 spaces.
  std::string_view b = s.substr(0, lead(s));
  auto tabs = static_cast<std::size_t>(std::count(b.begin(), b.end(), '\t'));
  if (tabs != 0 && tabs != b.size()) return "spaces and tabs";
  std::string one = tabs ? "tab" : "space";
  return b.size() == 1 ? "a " + one : count(b.size(), one);
}

// The first sign on a line, when blanks stand before it and it is one that they hide: a
// terminator's "&", a comment's "*" or ";". 0 if none.
char blanked(std::string_view t) {
  std::size_t first = lead(t);
  // The test against t.size() keeps a line of blanks alone from being indexed past its end. strchr
  // also finds the NUL that ends its list, but a NUL byte in t then comes back as '\0', the same
  // as no sign.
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
  // Counts the blanks as the message before it does, so that "a space" goes with "it" and "2 tabs"
  // with "them".
  return std::string("; remove ") + (lead(s.l->text) == 1 ? "it" : "them") +
         ", or let vcheck --fix do it";
}

// Why an over-long item most likely is one: what made its first line a data line, or blanks
// before the "&" that should have closed it.
std::string overlongcause(const seen& s) {
  std::string_view t = s.l->text;
  // Blanks before this very "&" explain the extra line directly, so they are named ahead of
  // anything about how the item opened.
  if (blanked(t) == '&')
    return blanks(t) + " before \"&\" makes this line a data line, not a terminator line; " +
           (lead(t) == 1 ? "remove it" : "remove them");
  // An opening line that was not meant as data takes field 0 and pushes the rest down, so an item
  // with exactly as many lines as fields ends up one over.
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

}  // namespace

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
    // Only a data line within the fields has a stored value to quote; slotof would have no field
    // for a comment, a terminator or a line past the last field.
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

bool overlong(const seen& s, outbox& out) {
  // Equality, not >=, gives one finding per item: with 8 fields the slots are 0 to 7, the line at
  // slot 8 reports, and those after it do not.
  if (s.l->slot != s.k.compilepass.targets.size()) return false;
  finding f = at(s, 0,
                 entry(s) + " begun at line " + std::to_string(s.item.begun) + " has more than " +
                     count(s.k.compilepass.targets.size(), "data line") + ": ",
                 level::error);
  // Past an earlier stop vcompile no longer runs, so the wording is conditional and stops stays
  // unset; only the item that really ends the run sets it.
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
  // Strictly greater, because at equality the over-long finding already names the blanks before an
  // "&". No value is quoted, as no field takes this line.
  if (s.l->slot > s.k.compilepass.targets.size() && blanked(s.l->text))
    out.put(at(s, lead(s.l->text) + 1, blankbefore(s) + removeit(s)));
  return false;
}

bool blankopens(const seen& s, outbox& out) {
  // Slot 0 limits this to the opening line, since item.first keeps its value for the whole item.
  if (s.l->slot == 0 && s.item.first == opener::blank)
    out.put(at(s, 0,
               "blank line opens " + an(s.k) + ": it is stored as its " + name(s, 0) +
                   ", and every later line of the " + entry(s) +
                   " moves one field down; remove it"));
  return false;
}

bool byteordermark(const seen& s, outbox& out) {
  // The length test comes first because substr(3) throws on a shorter line.
  if (s.l->nr != 1 || !s.file.bom || s.l->text.size() < 3) return false;
  std::string_view rest = s.l->text.substr(3);
  char c = rest.empty() ? '\0' : rest[0];
  std::string what = c == '*' || c == ';' ? "the first line, a comment, is read as a data line"
                     : c == '&'           ? "the first line, a terminator, is read as a data line"
                                          : "the first line's text begins with them";
  // Without the mark such a line would fill no field; with it, it takes one, and the lines after
  // it shift. Ordinary text would have filled the same field anyway, so nothing is said of moving.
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
  // The slot must be below the number of fields here, as slotof is read next. The column is the
  // sign's own, counted from 1: two blanks put it at 3.
  if (!blanked(s.l->text)) return false;
  const target& t = slotof(s);
  out.put(about(s, at(s, lead(s.l->text) + 1,
                      blankbefore(s) + ": it is stored as " + name(s, s.l->slot) +
                          (t.how == conv::text ? "" : ", " + value(s.rec, t)) + removeit(s))));
  return true;
}

bool hashopens(const seen& s, outbox& out) {
  // Only a "#" line that opens the item is reported; one further down is left alone.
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
  // facts.nul is both flag and column: 0 means none, so columns count from 1.
  if (!s.l->facts.nul) return false;
  out.put(about(s, at(s, s.l->facts.nul,
                      "NUL byte: the line's text ends here and the rest is dropped; " +
                          name(s, s.l->slot) + " is " + valuetext(s.rec, slotof(s)))));
  return false;
}

}  // namespace varnook::rulekit
