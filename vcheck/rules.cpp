#include "vcheck/rules.h"

#include <algorithm>
#include <string>

#include "common/cp437.h"
#include "common/fields.h"
#include "common/utf8.h"
#include "core/convert.h"
#include "vcheck/guess.h"
#include "vcheck/rulekit.h"
#include "vcheck/words.h"

namespace varnook {

namespace rulekit {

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

// A finding of kind lvl on the line that s sees, about its item.
finding at(const seen& s, std::size_t col, std::string what, level lvl) {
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

std::string_view linetext(const seen& s) { return filetext(*s.l, s.file); }

}  // namespace rulekit

namespace {

// Spaces and tabs: what an editor shows as nothing before a line's first sign.
bool blankchar(char c) { return c == ' ' || c == '\t'; }

// True when s holds a byte beyond ASCII; gathered without a branch, so that the test is quick
// where all is ASCII.
bool highbytes(std::string_view s) {
  unsigned high = 0;
  for (char c : s) high |= static_cast<unsigned char>(c);
  return (high & 0x80u) != 0;
}

constexpr rule table[] = {
    {scope::line, rulekit::carriagereturns},
    {scope::past, rulekit::overlong},
    {scope::past, rulekit::blankedpast},
    {scope::filled, rulekit::blankopens},
    {scope::filled, rulekit::byteordermark},
    {scope::filled, rulekit::blanksbefore},
    {scope::filled, rulekit::hashopens},
    {scope::filled, rulekit::nulbyte},
    {scope::number, rulekit::longline},
    {scope::number, rulekit::blanknumber},
    {scope::number, rulekit::notwhole},
    {scope::number, rulekit::outofrange},
    {scope::text, rulekit::toolong},
    {scope::text, rulekit::encoding},
    {scope::text, rulekit::lacks},
    {scope::item, rulekit::missing},
    {scope::item, rulekit::left},
    {scope::file, rulekit::unended},
    {scope::file, rulekit::ctrlz},
    {scope::file, rulekit::noitem},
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

form formof(std::string_view t, bool known) {
  if (!highbytes(t)) return form::cp437;  // ASCII: in every code page the same
  if (rulekit::utf8at(t) != std::string_view::npos) return form::utf8;
  if (cp1252at(t, known) != std::string_view::npos) return form::cp1252;
  return form::cp437;
}

std::string_view filetext(const seenline& l, const filefacts& f) {
  return l.text.substr(l.nr == 1 && f.bom ? std::min<std::size_t>(3, l.text.size()) : 0);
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
