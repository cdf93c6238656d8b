/*
 * Turns one table of content.xml into rows while the XML is parsed. next() drives the parser only
 * when it has no row left to give; the start, text and end handlers gather a cell, and endcell()
 * sorts it by type and places it. The end of a row with content suspends the parse, so that next()
 * can hand that row out as often as it is repeated. Empty rows and cells are only counted until
 * something follows them. open() must come first, since it makes the parser.
 */
#include "vdump/book/ods.h"

#include <algorithm>
#include <cstdlib>

#include "core/names.h"

namespace varnook {

namespace {

// Rows and columns a sheet may have at most, as spreadsheet programs allow.
constexpr std::uint64_t mostrows = std::uint64_t{1} << 20;
constexpr std::size_t mostcolumns = 16384;

// A repeat count from 1 to most: an absent attribute, 0 or a text that is no number gives 1, and
// 2000000 repeated rows are cut to 1048576.
std::uint64_t count(attrs a, std::string_view name, std::uint64_t most) {
  const XML_Char* v = attr(a, name);
  const std::uint64_t n = v ? std::strtoull(v, nullptr, 10) : 1;
  return std::clamp<std::uint64_t>(n, 1, most);
}

}  // namespace

std::string odsrows::open(const book& b, std::string_view sheet) {
  sheet_ = sheet;
  x_ = std::make_unique<xmlpart>();
  x_->start = [this](std::string_view n, attrs a) { start(n, a); };
  x_->end = [this](std::string_view n) { end(n); };
  x_->text = [this](std::string_view s) { text(s); };
  if (!b.has("content.xml")) return "it is no workbook: it has no part content.xml";
  return x_->open(b, "content.xml", UINT64_MAX);
}

// Keeps the first fault only; a fault_ that is not empty is how next() learns why the parse
// stopped.
void odsrows::fault(std::size_t col, std::string why) {
  if (fault_.empty()) fault_ = std::move(why), faultcol_ = col;
  x_->stop(fault_);
}

void odsrows::start(std::string_view n, attrs a) {
  if (n == "table" && !found_) {
    const XML_Char* name = attr(a, "name");
    const std::string_view nm = name ? name : "";
    if (sheet_.empty() || samename(nm, sheet_)) {
      found_ = intable_ = true;
    } else {
      names_ += (names_.empty() ? "" : ", ") + std::string(nm);
    }
    return;
  }
  if (!intable_) return;
  if (n == "table-row") {
    row_.clear();
    col_ = 0;
    rowrepeat_ = count(a, "number-rows-repeated", mostrows);
  } else if (n == "table-cell" || n == "covered-table-cell") {
    incell_ = true;
    repeat_ = count(a, "number-columns-repeated", mostcolumns);
    type_.clear();
    // Both attributes match by their local name, so error must win in whichever order the two
    // come.
    for (attrs p = a; p && *p; p += 2)  // office:value-type, and calcext:value-type for errors
      if (local(p[0]) == "value-type" && type_ != "error") type_ = p[1];
    const XML_Char* v = attr(a, "value");
    value_ = v ? v : "";
    if (const XML_Char* s = attr(a, "string-value")) value_ = s;
    formula_ = attr(a, "formula") != nullptr;
    content_.clear();
    paras_ = 0;
  } else if (incell_ && n == "annotation") {
    ++skip_;
  } else if (incell_ && !skip_) {
    // The first paragraph adds nothing and each later one a line feed before it, so paragraphs a
    // and b give a, line feed, b.
    if (n == "p" && paras_++) content_ += '\n';
    if (n == "s") content_.append(count(a, "c", 1024), ' ');
    if (n == "tab") content_ += '\t';
    if (n == "line-break") content_ += '\n';
  }
}

void odsrows::text(std::string_view s) {
  if (!incell_ || skip_) return;
  if (content_.size() + s.size() > rows::longest)
    return fault(col_ + 1, "it holds more than " + std::to_string(rows::longest) +
                               " bytes, far more than a record needs");
  content_ += s;
}

void odsrows::endcell() {
  sheetcell c;
  // The row being parsed comes after the rows given and the empty ones held back: with nr_ 3 and
  // blanks_ 2 it is row 6.
  const std::string ref = columnname(col_ + 1) + std::to_string(nr_ + blanks_ + 1);
  if (type_ == "float" || type_ == "percentage" || type_ == "currency") {
    c = {value_, holds::number};
  } else if (type_ == "string") {
    c = {value_.empty() ? content_ : value_, holds::text};
  } else if (type_ == "date" || type_ == "time") {
    c = {
        "it holds a date or a time, which no field takes: format its column as text or as "
        "numbers",
        holds::refused};
  } else if (type_ == "boolean") {
    c = {"it holds a truth value, which no field takes", holds::refused};
  } else if (type_ == "error") {
    c = {"it holds the error " + content_ + ", which no field takes", holds::refused};
  } else {
    c = {content_, holds::text};  // no value: empty, or a text of an old writer
  }
  if (formula_ && firstformula_.empty()) firstformula_ = ref;
  if (c.text.empty() && c.what == holds::text) {
    // Cut rather than refused, as the empty cells that fill a row may run to the sheet's edge.
    col_ = static_cast<std::size_t>(std::min<std::uint64_t>(col_ + repeat_, mostcolumns));
    return;  // empty cells are placed only before one that is not
  }
  if (col_ + repeat_ > mostcolumns)
    return fault(col_ + 1,
                 "it is beyond the " + std::to_string(mostcolumns) + " columns a sheet has");
  // Puts in the empty cells counted but not yet placed: with 2 cells in row_ and col_ 5, three go
  // before this one.
  row_.resize(col_, {"", holds::text});
  row_.insert(row_.end(), repeat_, c);
  col_ += repeat_;
}

void odsrows::end(std::string_view n) {
  if (!intable_) return;
  if (n == "annotation" && skip_) --skip_;
  if ((n == "table-cell" || n == "covered-table-cell") && incell_) {
    incell_ = false;
    endcell();
  } else if (n == "table-row") {
    // Empty rows are given only before a row that is not: LibreOffice ends a table with a
    // million of them.
    if (row_.empty()) {
      blanks_ += rowrepeat_;
      return;
    }
    // row_ must stay as it is until copies_ is 0 again; next() resumes the parse only then.
    copies_ = rowrepeat_;
    x_->suspend();
  } else if (n == "table") {
    intable_ = false;
    done_ = true;
    x_->suspend();
  }
}

rows::got odsrows::next(std::vector<sheetcell>& cells, cellat& why) {
  for (;;) {
    // Empty rows go out first, so that row numbers match the sheet's: 2 empty rows and a row
    // repeated 3 times make five calls. Empty rows with no copies_ after them are never given.
    if (copies_ && blanks_) {
      --blanks_;
      ++nr_;
      cells.clear();
      return rows::row;
    }
    if (copies_) {
      --copies_;
      ++nr_;
      cells = row_;
      if (nr_ == 1) width_ = cells.size();
      if (cells.size() < width_) cells.resize(width_, {"", holds::text});
      return rows::row;
    }
    if (done_) return rows::end;
    if (x_->more()) continue;  // suspended at the end of a row or of the table
    done_ = true;
    if (!fault_.empty() || !x_->why().empty()) {
      why = {fault_.empty() ? 0 : nr_ + blanks_ + 1, faultcol_, "",
             fault_.empty() ? x_->why() : fault_};
      return rows::bad;
    }
    if (found_) return rows::end;
    why = {0, 0, "",
           sheet_.empty() ? "it is no workbook: it has no sheet"
                          : "it has no sheet named " + sheet_ + " (it has " + names_ + ")"};
    return rows::bad;
  }
}

void odsrows::tell(std::vector<std::string>& notes) {
  if (firstformula_.empty() || toldformula_) return;
  toldformula_ = true;
  notes.push_back(firstformula_ +
                  " holds a formula: the value it had when the workbook was last saved is "
                  "taken, as for every formula cell");
}

}  // namespace varnook
