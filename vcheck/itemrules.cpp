/*
 * Judges an item, or the file as a whole, from the counts, line shapes and record bytes gathered
 * in the shared seen, which these rules only read. Each rule puts at most one finding into the
 * outbox and returns false whether or not it reported. The rule for a file without items stays
 * silent where an open item or a stop already explains the lack, so its condition must keep step
 * with the one for an unended item.
 */
#include <algorithm>
#include <cstring>
#include <string>

#include "common/fields.h"
#include "common/report.h"
#include "core/records.h"
#include "vcheck/rulekit.h"
#include "vcheck/words.h"

namespace varnook::rulekit {

namespace {

constexpr unsigned char zeros[products::size]{};  // as many as the widest field

}  // namespace

// Where an item's own lines hold what looks like the first lines of the next one.
bool missing(const seen& s, outbox& out) {
  const auto& slots = s.k.compilepass.targets;
  const std::size_t m = s.k.minlines;  // the lines every item gives
  const auto& shapes = s.item.shapes;
  // Tells whether the m lines from index from on could open an item: a numeric field needs a
  // number, but a text field is checked only among the first two, as later text may look like
  // anything. The caller keeps from + m within nshapes.
  auto fits = [&](std::size_t from) {
    for (std::size_t j = 0; j < m; ++j) {
      shape sh = shapes[from + j].sh;
      if (slots[j].how != conv::text ? sh != shape::number : j < 2 && sh != shape::text)
        return false;
    }
    return true;
  };
  // Starts at m, since the item's own first lines fit by nature, and takes the first fit only.
  // With 8 fields, m = 3 and 10 shapes, at runs from 3 to 7; at == 8 would be the line just past
  // the last field.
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
      // The run can reach past the last field, so its end is capped: at = 7 with m = 3 and 8
      // fields names index 7 alone.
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

// Fields that an item with too few lines does not give: carried over, or never set.
bool left(const seen& s, outbox& out) {
  const auto& slots = s.k.compilepass.targets;
  std::string carried, unset;
  finding f = at(s, 0, "");
  auto add = [&](std::string& list, std::size_t i) {
    list += (list.empty() ? "" : ", ") + name(s, i) + " " + valuetext(s.rec, slots[i]);
    f.values.emplace_back(i, value(s.rec, slots[i]));
  };
  // Bit i of set tells whether field i has had a value before, and so whether an old one is
  // carried or none was ever given. With minlines 4 and 2 lines filled, this loop takes fields 2
  // and 3, the next one 4 onward.
  for (std::size_t i = s.item.filled; i < s.k.minlines; ++i)
    add(s.file.set >> i & 1 ? carried : unset, i);
  for (std::size_t i = std::max(s.item.filled, s.k.minlines); i < slots.size(); ++i)
    if (std::memcmp(s.rec + slots[i].f.off, zeros, slots[i].f.width) != 0)  // else cleared
      add(carried, i);
  if (f.values.empty()) return false;
  // Cleared only after the test for emptiness, so the finding still goes out, without values.
  if (s.l->beyond) f.values.clear();  // not written
  f.what = entry(s) + " has only " + count(s.item.filled, "data line") + ", so it ";
  if (!carried.empty()) f.what += "carries the previous " + entry(s) + "'s " + carried;
  if (!carried.empty() && !unset.empty()) f.what += " and ";
  if (!unset.empty()) f.what += "leaves " + unset;
  f.what += "; give each a line of its own";
  out.put(std::move(f));
  return false;
}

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
  // After a final line feed the Ctrl-Z stands on a line of its own: last = 12 gives 13 with it, 12
  // without.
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

}  // namespace varnook::rulekit
