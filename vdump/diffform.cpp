/*
 * Turns the differences between two files of one kind into text, CSV or JSON. The output of
 * opening, then of shown for one change after another, then of closing, joined in that order,
 * makes the whole document. Nothing is kept between the calls, so the caller passes the same form
 * throughout and says which change is the first. Behind shown, each form has its own function,
 * which picks its layout by what happened to the item and reads the record of whichever side
 * exists. The totals of the tally end the text and the JSON; a CSV has none.
 */
#include "vdump/diffform.h"

#include "common/cp437.h"
#include "common/fields.h"
#include "common/report.h"
#include "common/walk.h"
#include "vdump/cells.h"
#include "vdump/csv.h"
#include "vdump/json.h"

namespace varnook {

namespace {

// A column of a record as the operator reads it: a text quoted and escaped as in JSON, so that
// spaces at its ends show; a number as vdump's table writes it.
std::string plain(const kind& k, const unsigned char* rec, std::size_t col) {
  if (k.itemnr && col == 0) return std::to_string(itemnr(k, rec));
  // With an item number, column 0 is computed and has no target, so the rest shift by one: column
  // 3 is targets[2]. Without one, column 3 is targets[3].
  const target& s = k.compilepass.targets[col - (k.itemnr ? 1 : 0)];
  return s.how == conv::text ? jsonstring(utf8(value(rec, s))) : value(rec, s);
}

// The key of an item, as a heading shows it: the text fields that open it.
std::string keytext(const kind& k, const unsigned char* rec) {
  std::string t;
  // Stops at the first field that is not text, so a kind that opens with a number has an empty
  // key.
  for (std::size_t i = 0;
       i < k.compilepass.targets.size() && k.compilepass.targets[i].how == conv::text; ++i)
    (t += i ? " / " : "") += utf8(value(rec, k.compilepass.targets[i]));
  return t;
}

// The numbers of a run of count items from first: "4" or "4-15".
std::string span(std::uint64_t first, std::uint64_t count) {
  std::string t = std::to_string(first);
  // The last number is included: 12 items from 4 end at 4 + 12 - 1 = 15.
  if (count > 1) (t += '-') += std::to_string(first + count - 1);
  return t;
}

std::string text(const kind& k, const itemchange& c) {
  const std::vector<std::string_view> names = columns(k);
  std::string out;
  // Must come before anything that reads a record: a renumbered run has null for both.
  if (c.what == itemchange::renumbered)
    return (c.count > 1 ? "items " : "item ") + span(c.was, c.count) + " now " +
           span(c.now, c.count) + "\n";
  if (c.what == itemchange::changed) {
    out = "changed item ";
    // One number if the item kept its place, "changed item 7", else both, "changed item old 7, new
    // 9".
    out += c.now == c.was ? std::to_string(c.was)
                          : "old " + std::to_string(c.was) + ", new " + std::to_string(c.now);
    // The key is the old record's; if a key field itself changed, its new text shows in the lines
    // below.
    out += ": " + keytext(k, c.oldrec) + "\n";
    for (std::size_t col : c.fields)
      out += "  " + std::string(names[col]) + ": " + plain(k, c.oldrec, col) + " -> " +
             plain(k, c.newrec, col) + "\n";
    return out;
  }
  // A removed item has just its old record and number, an added one just the new, so both are
  // taken from the same side.
  const bool gone = c.what == itemchange::removed;
  const unsigned char* rec = gone ? c.oldrec : c.newrec;
  out = (gone ? "removed item old " : "added item new ") + std::to_string(gone ? c.was : c.now) +
        ": " + keytext(k, rec) + "\n";
  // Starts past the computed item number, where there is one. An empty text, which plain gives as
  // two quotes, is left out; a number is printed even when it is zero.
  for (std::size_t col = k.itemnr ? 1 : 0; col < names.size(); ++col)
    if (std::string v = plain(k, rec, col); v != "\"\"")
      out += "  " + std::string(names[col]) + ": " + v + "\n";
  return out;
}

// Indexed by itemchange::what, so the order must stay that of the enum.
constexpr std::string_view whats[] = {"changed", "removed", "added", "renumbered"};

// A row has six cells, as in the header that opening writes, whatever the change.
std::string csvrows(const kind& k, const itemchange& c, csvform form) {
  const std::string sep(1, csvsep(form));
  // Field, was and now stay empty, but their separators are written to keep six cells: with
  // commas, "renumbered,4-15,6-17,,,".
  if (c.what == itemchange::renumbered)
    return std::string(whats[c.what]) + sep + span(c.was, c.count) + sep + span(c.now, c.count) +
           sep + sep + sep + "\r\n";
  std::string out;
  // Items count from 1, so 0 means the item is not in that file and gives an empty cell.
  const std::string head = std::string(whats[c.what]) + sep + (c.was ? std::to_string(c.was) : "") +
                           sep + (c.now ? std::to_string(c.now) : "") + sep;
  // A side without a record stays empty, and row takes that as the sign to leave its cell blank.
  std::vector<cell> was, now;
  if (c.oldrec) was = cells(k, c.oldrec);
  if (c.newrec) now = cells(k, c.newrec);
  auto row = [&](std::size_t col) {
    // Column names come from a side that has a record; both sides have the same columns, being of
    // one kind.
    const std::vector<cell>& any = was.empty() ? now : was;
    out += head + csvcell(any[col].name, sep[0]) + sep +
           (was.empty() ? "" : csvcell(was[col], form)) + sep +
           (now.empty() ? "" : csvcell(now[col], form)) + "\r\n";
  };
  if (c.what == itemchange::changed) {
    for (std::size_t col : c.fields) row(col);
  } else {
    // Unlike the text form, this gives every column, the item number and empty texts included.
    for (std::size_t col = 0; col < columns(k).size(); ++col) row(col);
  }
  return out;
}

std::string jsonvalue(const cell& c) { return c.number ? c.text : jsonstring(c.text); }

std::string jsonitem(const kind& k, const itemchange& c) {
  std::string out = "{\"change\": \"" + std::string(whats[c.what]) + "\"";
  if (c.was) out += ", \"old\": " + std::to_string(c.was);
  if (c.now) out += ", \"new\": " + std::to_string(c.now);
  // Returns before cells is called, as a run has no records; old and new are its first numbers and
  // items its length.
  if (c.what == itemchange::renumbered)
    return out + ", \"items\": " + std::to_string(c.count) + "}";
  if (c.what != itemchange::changed)
    return out + ", \"record\": " + jsonobject(cells(k, c.oldrec ? c.oldrec : c.newrec)) + "}";
  const std::vector<cell> was = cells(k, c.oldrec), now = cells(k, c.newrec);
  out += ", \"fields\": {";
  // A brace at the end of out means no field is written yet, so no comma is due.
  for (std::size_t col : c.fields)
    out += std::string(out.back() == '{' ? "" : ", ") + "\"" + std::string(was[col].name) +
           "\": {\"was\": " + jsonvalue(was[col]) + ", \"now\": " + jsonvalue(now[col]) + "}";
  return out + "}}";
}

}  // namespace

std::string opening(diffform f, const kind& k, std::string_view old, std::string_view now,
                    csvform form) {
  if (f == diffform::csv) {
    std::string head(csvstart(form));
    for (std::string_view c : {"change", "old", "new", "field", "was", "now"})
      (head += c) += csvsep(form);
    // The loop leaves a separator after the last name too; the carriage return overwrites it, or
    // the header would have a seventh, empty column.
    head.back() = '\r';
    return head += '\n';
  }
  if (f == diffform::text) return {};
  // Leaves the array open for shown to fill and closing to end.
  return "{\n  \"old\": " + jsonstring(old) + ",\n  \"new\": " + jsonstring(now) +
         ",\n  \"kind\": \"" + std::string(k.tag) + "\",\n  \"changes\": [";
}

std::string shown(diffform f, const kind& k, const itemchange& c, bool first, csvform form) {
  if (f == diffform::text) return text(k, c);
  if (f == diffform::csv) return csvrows(k, c, form);
  // The comma goes before an item, not after it, since which one is last is not known here.
  return (first ? "\n    " : ",\n    ") + jsonitem(k, c);
}

std::string closing(diffform f, const tally& t) {
  if (f == diffform::csv) return {};
  // The bracket goes on its own line if changes were shown, else right after the opening one, as
  // "[]". The tally must therefore agree with what was passed to shown.
  if (f == diffform::json)
    return std::string(differ(t) ? "\n  ]" : "]") + ",\n  \"same\": " + std::to_string(t.same) +
           ",\n  \"changed\": " + std::to_string(t.changed) +
           ",\n  \"removed\": " + std::to_string(t.removed) +
           ",\n  \"added\": " + std::to_string(t.added) +
           ",\n  \"renumbered\": " + std::to_string(t.renumbered) + "\n}\n";
  const std::string renumbered =
      t.renumbered ? ", " + std::to_string(t.renumbered) + " of them renumbered" : "";
  // Renumbered items are counted among the same, so they alone still lead here: "12 items the
  // same, 12 of them renumbered".
  if (t.changed + t.removed + t.added == 0)
    return (t.renumbered ? "" : "no change: ") + count(t.same, "item") + " the same" + renumbered +
           "\n";
  std::string out;
  const std::pair<std::uint64_t, std::string_view> parts[] = {
      {t.changed, "changed"}, {t.removed, "removed"}, {t.added, "added"}};
  // Zero counts are skipped: 2 changed, 0 removed and 1 added give "2 changed, 1 added". At least
  // one is not zero here, so the semicolon below has something before it.
  for (auto [n, what] : parts)
    if (n) ((out += out.empty() ? "" : ", ") += std::to_string(n) + " ") += what;
  return out + "; " + count(t.same, "item") + " the same" + renumbered + "\n";
}

}  // namespace varnook
