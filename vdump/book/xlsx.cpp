/*
 * Reads a sheet of an Office Open XML workbook as rows. open() follows the relationships from the
 * package to the workbook part, then to the sheet, the shared strings and the styles. The strings
 * and styles are read before the sheet, because its cells refer to them by index. The sheet is
 * then parsed a row at a time: take() resumes the parser, whose handlers fill row_ and suspend at
 * the end of a row, and endcell() makes each raw value a text, a number or a refusal. next() pads
 * short rows to the header's width.
 */
#include "vdump/book/xlsx.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "common/utf8.h"
#include "core/names.h"

namespace varnook {

namespace {

// A text of Office Open XML with its escapes _xHHHH_ made the characters they stand for.
std::string unescaped(std::string_view s) {
  std::string out;
  auto hex = [](char c) {
    return c >= '0' && c <= '9'   ? c - '0'
           : c >= 'a' && c <= 'f' ? c - 'a' + 10
           : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                  : -1;
  };
  for (std::size_t i = 0; i < s.size(); ++i) {
    // Only the exact form counts: _x000A_ becomes a line feed, while _x0A_ stays as it is. The
    // test of i + 6 keeps every index below inside s.
    if (s[i] == '_' && i + 6 < s.size() && s[i + 1] == 'x' && s[i + 6] == '_') {
      long cp = 0;
      bool ok = true;
      for (std::size_t j = 2; j < 6; ++j)
        ok = ok && hex(s[i + j]) >= 0, cp = cp * 16 + hex(s[i + j]);
      // Half of a surrogate pair is no character by itself, so such an escape is left as text.
      if (ok && (cp < 0xD800 || cp > 0xDFFF)) {
        pututf8(out, cp);
        i += 6;
        continue;
      }
    }
    out += s[i];
  }
  return out;
}

// The part a relationship's target names, from the folder of the part that has it.
std::string resolved(std::string_view from, std::string_view target) {
  // A leading slash counts from the root of the package, and part names are kept without it.
  // Otherwise worksheets/sheet1.xml named by xl/workbook.xml is xl/worksheets/sheet1.xml.
  if (target.starts_with('/')) return std::string(target.substr(1));
  std::string base(from.substr(0, from.rfind('/') + 1));
  while (target.starts_with("../")) {
    target.remove_prefix(3);
    // Drops the last folder: base ends in a slash, so the search starts before it. xl/a/ becomes
    // xl/, xl/ becomes empty, and an empty base stays empty.
    base.erase(base.empty() ? 0 : base.rfind('/', base.size() - 2) + 1);
  }
  return base + std::string(target);
}

// The rels part of a part: xl/_rels/workbook.xml.rels for xl/workbook.xml.
std::string relsof(std::string_view part) {
  const std::size_t slash = part.rfind('/') + 1;
  return std::string(part.substr(0, slash)) + "_rels/" + std::string(part.substr(slash)) + ".rels";
}

// Whether a number format shows a date or a time: the built-in ones, or a format code with a
// letter of a date or a time outside quotes, brackets and escapes.
bool dateformat(int id, std::string_view code) {
  // Built-in formats are known by number alone, as a workbook need not spell out their codes.
  if ((id >= 14 && id <= 22) || (id >= 27 && id <= 36) || (id >= 45 && id <= 47) ||
      (id >= 50 && id <= 58))
    return true;
  bool quoted = false;
  for (std::size_t i = 0; i < code.size(); ++i) {
    const char c = code[i];
    if (c == '"') quoted = !quoted;
    if (quoted) continue;
    // The character after one of these is shown, used as a width or used as filler, so a d there
    // is no day.
    if (c == '\\' || c == '_' || c == '*') {
      ++i;
      continue;
    }
    // Other brackets hold colours, conditions or locales and are skipped whole: [Red]0 is a number
    // format although Red has a d in it.
    if (c == '[') {
      const std::size_t close = code.find(']', i);
      const std::string_view in = code.substr(i + 1, close - i - 1);
      // [h], [mm], [ss]: elapsed times
      if (!in.empty() && std::strchr("hHmMsS", in[0])) return true;
      if (close == std::string_view::npos) break;
      i = close;
      continue;
    }
    if (std::strchr("dDmMyYhHsS", c)) return true;
  }
  return false;
}

// The rows of a workbook's sheet, a row at a time.
class xlsxrows final : public rowsource {
 public:
  // Opens the sheet named (the first when empty) of the workbook: why not, or empty.
  std::string open(const book& b, std::string_view sheet) {
    b_ = &b;
    // Stays as it is when no relationship names the workbook part. The type is matched by its
    // ending, since what comes before differs between the strict and transitional forms of the
    // format.
    std::string doc = "xl/workbook.xml";
    {
      xmlpart x;
      x.start = [&](std::string_view n, attrs a) {
        const XML_Char* type = attr(a, "Type");
        const XML_Char* target = attr(a, "Target");
        if (n == "Relationship" && type && target &&
            std::string_view(type).ends_with("/officeDocument"))
          doc = resolved("", target);
      };
      if (std::string why = readpart(*b_, "_rels/.rels", false, x); !why.empty()) return why;
    }
    std::vector<std::pair<std::string, std::string>> sheets;  // name and relationship
    {
      xmlpart x;
      x.start = [&](std::string_view n, attrs a) {
        const XML_Char* name = attr(a, "name");
        const XML_Char* id = attr(a, "id");
        if (n == "sheet" && name && id) sheets.emplace_back(name, id);
      };
      if (std::string why = readpart(*b_, doc, true, x); !why.empty()) return why;
    }
    std::size_t pick = 0;
    while (!sheet.empty() && pick < sheets.size() && !samename(sheets[pick].first, sheet)) ++pick;
    // pick reaches the size when no name matches, and also when there are no sheets at all; past
    // this test sheets[pick] exists.
    if (pick == sheets.size()) {
      std::string names;
      for (const auto& s : sheets) names += (names.empty() ? "" : ", ") + s.first;
      return sheet.empty()
                 ? "it is no workbook: it has no sheet"
                 : "it has no sheet named " + std::string(sheet) + " (it has " + names + ")";
    }
    std::string part, strings, styles;
    {
      xmlpart x;
      x.start = [&](std::string_view n, attrs a) {
        const XML_Char* id = attr(a, "Id");
        const XML_Char* type = attr(a, "Type");
        const XML_Char* target = attr(a, "Target");
        if (n != "Relationship" || !type || !target) return;
        const std::string_view t(type);
        // The sheet is found by the id that the workbook part gave it, the strings and styles by
        // their type, as there is one of each.
        if (id && sheets[pick].second == id) part = resolved(doc, target);
        if (t.ends_with("/sharedStrings")) strings = resolved(doc, target);
        if (t.ends_with("/styles")) styles = resolved(doc, target);
      };
      if (std::string why = readpart(*b_, relsof(doc), true, x); !why.empty()) return why;
    }
    if (part.empty()) return "it is no workbook: its sheet " + sheets[pick].first + " has no part";
    // A workbook may have neither part. Then ends_ and dates_ stay empty: a cell that names a
    // shared string is refused, and no style marks a date.
    if (!strings.empty())
      if (std::string why = readstrings(strings); !why.empty()) return why;
    if (!styles.empty())
      if (std::string why = readstyles(styles); !why.empty()) return why;
    sheetpart_ = part;
    return startsheet();
  }

  // A row's cells, and the empty ones a workbook leaves out at its end up to the header's last.
  rows::got next(std::vector<sheetcell>& cells, cellat& why) override {
    const rows::got got = take(cells, why);
    // The first row given sets the width, even when it is empty. Later rows are only lengthened,
    // never cut, and a row without cells stays without.
    if (got == rows::row && nr_ == 1) width_ = cells.size();
    if (got == rows::row && !cells.empty() && cells.size() < width_)
      cells.resize(width_, {"", holds::text});
    return got;
  }
  decimals sign() const override { return decimals::point; }
  void tell(std::vector<std::string>& notes) override {
    if (formula_.empty() || toldformula_) return;
    toldformula_ = true;
    notes.push_back(formula_ +
                    " holds a formula: the value it had when the workbook was last saved is "
                    "taken, as for every formula cell");
  }

 private:
  // Gives what is held back before it parses on. If row 5 follows row 2, the parse of row 5 sets
  // blanks_ to 2: this call gives an empty row 3 and sets ready_, the next gives an empty row 4,
  // and the one after gives row 5 from row_.
  rows::got take(std::vector<sheetcell>& cells, cellat& why) {
    cells.clear();
    ++nr_;
    if (blanks_) {
      --blanks_;
      return rows::row;
    }
    if (ready_) {
      ready_ = false;
      cells.swap(row_);
      return rows::row;
    }
    if (done_) return rows::end;
    if (sheet_->more()) {  // suspended at the end of a row
      if (blanks_) {
        --blanks_;
        ready_ = true;
        return rows::row;
      }
      cells.swap(row_);
      return rows::row;
    }
    done_ = true;
    if (!fault_.empty() || !sheet_->why().empty()) {
      why = {fault_.empty() ? 0 : nr_, faultcol_, "", fault_.empty() ? sheet_->why() : fault_};
      return rows::bad;
    }
    return rows::end;
  }

  std::string readstrings(const std::string& part) {
    xmlpart x;
    bool in = false, phonetic = false;
    std::string one;
    // A string may be split into several runs, each with its own t, which are joined in one; the
    // phonetic guides (rPh) have a t too, which is no part of the text.
    x.start = [&](std::string_view n, attrs) {
      if (n == "si") one.clear();
      if (n == "rPh") phonetic = true;
      if (n == "t") in = !phonetic;
    };
    x.end = [&](std::string_view n) {
      if (n == "t") in = false;
      if (n == "rPh") phonetic = false;
      if (n != "si") return;
      // Every si adds an end, even an empty one, so that indexes hold: ab, an empty string and cde
      // give the ends 2, 2 and 5. Undoing escapes only shortens a text.
      strings_.append(unescaped(one));
      ends_.push_back(static_cast<std::uint32_t>(strings_.size()));  // within largestpart
    };
    x.text = [&](std::string_view s) {
      if (!in) return;
      if (one.size() + s.size() > rows::longest)
        x.stop("its shared string " + std::to_string(ends_.size()) + " is longer than " +
               std::to_string(rows::longest) + " bytes, far more than a record needs");
      else
        one += s;
    };
    return readpart(*b_, part, false, x);
  }

  std::string readstyles(const std::string& part) {
    xmlpart x;
    std::vector<std::pair<int, std::string>> formats;
    bool inxfs = false;
    x.start = [&](std::string_view n, attrs a) {
      const XML_Char* id = attr(a, "numFmtId");
      if (n == "numFmt" && id) {
        const XML_Char* code = attr(a, "formatCode");
        formats.emplace_back(std::atoi(id), code ? code : "");
      }
      // Other lists in the part hold xf elements too, but a cell's s counts only those of cellXfs,
      // so dates_ must take no others.
      if (n == "cellXfs") inxfs = true;
      if (n == "xf" && inxfs) {
        const int fid = id ? std::atoi(id) : 0;
        std::string_view code;
        // The format codes come before cellXfs in the part, so formats is complete here. An id
        // without a code leaves code empty, and dateformat goes by the number.
        for (const auto& f : formats)
          if (f.first == fid) code = f.second;
        dates_.push_back(dateformat(fid, code));
      }
    };
    x.end = [&](std::string_view n) {
      if (n == "cellXfs") inxfs = false;
    };
    return readpart(*b_, part, false, x);
  }

  std::string startsheet() {
    sheet_ = std::make_unique<xmlpart>();
    xmlpart& x = *sheet_;
    x.start = [&](std::string_view n, attrs a) {
      if (n == "row") {
        row_.clear();
        std::uint64_t r = nextrow_;
        if (const XML_Char* at = attr(a, "r")) r = std::strtoull(at, nullptr, 10);
        // nextrow_ is the lowest number this row may have, so a repeated row, a row 0 and a number
        // that can't be read are all refused here.
        if (r < nextrow_) return cellfault(0, "its rows are out of order");
        blanks_ = r - nextrow_;
        // Bounds the empty rows that one far row number could make take() give.
        if (blanks_ > (std::uint64_t{1} << 20))
          return cellfault(0, "it comes after more than a million empty rows");
        nextrow_ = r + 1;
        inrow_ = true;
      } else if (n == "c" && inrow_) {
        std::size_t col = row_.size() + 1;
        if (const XML_Char* ref = attr(a, "r")) {
          col = 0;
          // Column letters as a number in base 26 with A as 1: AB12 gives 1 * 26 + 2 = 28. A
          // reference without letters leaves 0, which the test below refuses.
          for (const char* p = ref; *p >= 'A' && *p <= 'Z'; ++p) col = col * 26 + (*p - 'A' + 1);
        }
        if (col <= row_.size() || col > 16384)
          return cellfault(row_.size() + 1, "its cells are out of order");
        // Makes places for the cells left out before this one; the cell being read is then the
        // last of row_, where endcell() puts it.
        row_.resize(col);
        const XML_Char* t = attr(a, "t");
        type_ = t ? t : "n";
        const XML_Char* s = attr(a, "s");
        style_ = s ? std::strtoull(s, nullptr, 10) : 0;
        value_.clear();
        formula_here_ = false;
        incell_ = true;
      } else if (incell_ && (n == "v" || (n == "t" && !phonetic_))) {
        intext_ = true;
      } else if (incell_ && n == "f") {
        formula_here_ = true;
      } else if (incell_ && n == "rPh") {
        phonetic_ = true;
      }
    };
    x.end = [&](std::string_view n) {
      if (n == "v" || n == "t") intext_ = false;
      if (n == "rPh") phonetic_ = false;
      if (n == "c" && incell_) {
        incell_ = false;
        endcell();
      }
      if (n == "row" && inrow_) {
        inrow_ = false;
        // Makes more() return with the row complete in row_; without it the next row's start would
        // clear these cells before take() gave them.
        sheet_->suspend();
      }
    };
    x.text = [&](std::string_view s) {
      // Takes text only inside v or t, so the text of a formula (f) never mixes with its value.
      if (!intext_) return;
      if (value_.size() + s.size() > rows::longest)
        return cellfault(row_.size(), "it holds more than " + std::to_string(rows::longest) +
                                          " bytes, far more than a record needs");
      value_ += s;
    };
    // The sheet gets no size limit, unlike parts read whole, as only a row of it is held at a
    // time.
    return x.open(*b_, sheetpart_, UINT64_MAX);
  }

  // Stops the sheet at a fault of column col (0: of the row) of the row being read.
  void cellfault(std::size_t col, std::string why) {
    if (fault_.empty()) fault_ = std::move(why), faultcol_ = col;
    sheet_->stop(fault_);
  }

  void endcell() {
    sheetcell& c = row_.back();
    // nextrow_ is already one past the row being read.
    const std::string ref = columnname(row_.size()) + std::to_string(nextrow_ - 1);
    if (formula_here_ && formula_.empty()) formula_ = ref;
    if (type_ == "s") {
      const std::size_t i = std::strtoull(value_.c_str(), nullptr, 10);
      // strtoull would accept a sign, leading spaces or digits followed by other text, so only
      // plain digits pass. A number too large for it comes out as its maximum and fails the test
      // of the size.
      if (value_.empty() || value_.find_first_not_of("0123456789") != std::string::npos ||
          i >= ends_.size())
        return cellfault(row_.size(), "it names shared string " + value_ +
                                          ", and the workbook has " + std::to_string(ends_.size()));
      // A string starts where the one before it ends: with the ends 2, 2 and 5, index 2 takes 3
      // bytes from 2.
      const std::size_t from = i ? ends_[i - 1] : 0;
      c = {strings_.substr(from, ends_[i] - from), holds::text};
    } else if (type_ == "inlineStr" || type_ == "str") {
      c = {unescaped(value_), holds::text};
    } else if (type_ == "b") {
      c = {"it holds a truth value (" + std::string(value_ == "1" ? "TRUE" : "FALSE") +
               "), which no field takes",
           holds::refused};
    } else if (type_ == "e") {
      c = {"it holds the error " + value_ + ", which no field takes", holds::refused};
    } else if (type_ == "d" || (style_ < dates_.size() && dates_[style_] && !value_.empty())) {
      // Reached only after the text types, so a text in a column with a date format stays a text.
      // An empty cell with such a format is no date either.
      c = {
          "it holds a date or a time, which no field takes: format its column as text or as "
          "numbers",
          holds::refused};
    } else {
      // A cell that has only a style has no value, and counts as an empty text rather than a
      // number.
      c = {value_, value_.empty() ? holds::text : holds::number};
    }
  }

  // Not owned: the book must outlive this, as the sheet is still read from it after open().
  const book* b_ = nullptr;
  std::string strings_;              // every shared string, one after another
  std::vector<std::uint32_t> ends_;  // where each ends in strings_, as the part is small
  std::vector<bool> dates_;          // of each cell style, whether it shows dates
  std::string sheetpart_;
  std::unique_ptr<xmlpart> sheet_;
  std::vector<sheetcell> row_;
  // Rows given or asked for; the lowest number the next row may have; empty rows still to give.
  std::uint64_t nr_ = 0, nextrow_ = 1, blanks_ = 0;
  std::size_t width_ = 0;  // the cells of the header row
  bool ready_ = false, done_ = false, inrow_ = false, incell_ = false, intext_ = false,
       phonetic_ = false, formula_here_ = false, toldformula_ = false;
  std::string type_, value_, formula_, fault_;
  std::size_t style_ = 0, faultcol_ = 0;
};

}  // namespace

// Null exactly when why is not empty.
std::unique_ptr<rowsource> xlsxsheet(const book& b, std::string_view sheet, std::string& why) {
  auto rows = std::make_unique<xlsxrows>();
  why = rows->open(b, sheet);
  return why.empty() ? std::move(rows) : nullptr;
}

}  // namespace varnook
