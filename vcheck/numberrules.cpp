/*
 * Checks a data line that fills a number slot: its length, whether it is blank, whether all of it
 * is a number, and whether that number fits the slot. The messages quote the value that the record
 * already holds, so the operator sees what the text became. The rules run in the order of the
 * table: a blank line ends them by returning true, while the others return false, so one line can
 * get several findings.
 */
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

#include "common/fields.h"
#include "core/bitcast.h"
#include "core/convert.h"
#include "core/names.h"
#include "core/realbits.h"
#include "core/records.h"
#include "core/splitter.h"
#include "vcheck/guess.h"
#include "vcheck/rulekit.h"

namespace varnook::rulekit {

namespace {

bool has(std::string_view s, char from, char to) {
  return std::any_of(s.begin(), s.end(), [=](char c) { return c >= from && c <= to; });
}

// The position of an INF or NAN word in s in any case, when realconv does not read it.
std::size_t unreadword(std::string_view s) {
  // Only the upper-case word behind a sign is read: +INF gives npos, while +inf and a bare INF
  // both give the position of the word, past any sign.
  std::size_t i = lead(s);
  if (i == s.size() || digit(s[i])) return std::string_view::npos;
  bool sign = s[i] == '+' || s[i] == '-';
  std::string_view word = s.substr(i + sign, 3);
  using realbits::infword, realbits::nanword;
  if (!samename(word, infword) && !samename(word, nanword)) return std::string_view::npos;
  if (sign && (word == infword || word == nanword)) return std::string_view::npos;  // read
  return i + sign;
}

std::string stored(const seen& s) {
  return name(s, s.l->slot) + " is stored as " + value(s.rec, slotof(s));
}

// Where the part that the slot's conversion reads as a number ends; 0 means that none was read.
std::size_t numberend(const seen& s) {
  return slotof(s).how == conv::real ? realend(s.l->text) : intend(s.l->text);
}

}  // namespace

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

bool notwhole(const seen& s, outbox& out) {
  std::string_view t = s.l->text;
  bool real = slotof(s).how == conv::real;
  std::size_t end = numberend(s);
  // Comes before the general messages, so that the operator is told the spelling that works.
  if (std::size_t word = real ? unreadword(t) : std::string_view::npos;
      word != std::string_view::npos) {
    out.put(about(s, at(s, word + 1,
                        "INF and NAN are read only in upper case behind a sign: " + stored(s) +
                            "; write +INF, -INF or +NAN")));
    return false;
  }
  // Blanks behind the number do no harm; "12 kg" goes on, with end at 2, and is reported at column
  // 3.
  if (blankline(t.substr(end))) return false;
  std::string head = end == 0 ? "not a number" : "the number ends here and the rest is ignored";
  // Only a real gets a guess; for an integer, number stays empty and the plain message is given,
  // which is not gathered.
  meant m = real ? meantnumber(t) : meant{};
  if (m.number.empty()) {
    out.put(about(s, at(s, end + 1, head + ": " + stored(s))));
    return false;
  }
  std::string tail = "write " + m.number;
  if (!m.orelse.empty()) tail += ", or " + m.orelse + " if the comma separates thousands";
  if (!m.dropped.empty()) tail += "; the " + m.dropped + " is not stored";
  std::string many = "write each number as vcompile reads it, as " + m.number + " for line " +
                     std::to_string(s.l->nr);
  if (!m.dropped.empty()) many += "; the " + m.dropped + " is not stored";
  // Findings of one key share the first one's head, so the lowest bit keeps the two heads apart:
  // slot 3 adds 6 to the key where a number was read and 7 where none was.
  gist g{numberkey | s.l->slot << 1 | (end == 0),
         std::move(head),
         name(s, s.l->slot) + " is stored as ",
         value(s.rec, slotof(s)),
         std::move(tail),
         std::move(many),
         {}};
  // The text is left empty because the outbox builds it from the gist.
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
    // The exponent is cut off because its digits do not tell whether zero was meant: 1e-60 is
    // stored as 0 and reported, while 0e5 is a true zero.
    std::string_view mant = num.substr(0, num.find_first_of("eE"));
    if (!has(mant, '0', '9')) return false;  // INF or NAN
    if (std::isinf(v))
      out.put(about(s, at(s, 0, "number too large for a 32-bit real: " + stored(s))));
    else if (v == 0 && has(mant, '1', '9'))
      out.put(about(s, at(s, 0, "number too small for a 32-bit real: " + stored(s))));
    return false;
  }
  // std::from_chars takes neither leading white space nor a plus sign; a minus stays.
  std::string_view digits = num.substr(num.find_first_not_of(" \t\n\v\f\r+"));
  long long v = 0;
  auto [p, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), v);
  // Beyond long long, v stays 0 and would pass the range test, so ec is tested too. For 70000 the
  // low 16 bits are 4464.
  if (ec != std::errc{} || v < std::numeric_limits<std::int16_t>::min() ||
      v > std::numeric_limits<std::int16_t>::max())
    out.put(
        about(s, at(s, 0,
                    name(s, s.l->slot) + " " + std::string(digits) +
                        " does not fit 16 bits: stored as its low 16 bits, " + value(s.rec, t))));
  return false;
}

}  // namespace varnook::rulekit
