// An OpenDocument spreadsheet's sheet as rows (.ods, as LibreOffice saves it).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "vdump/book/zipxml.h"
#include "vdump/sheet.h"

namespace varnook {

// The rows of one table of content.xml, a row at a time, as the workbook reader's: rows and
// cells repeated by their count, a text cell its paragraphs, a number cell its value, a formula
// cell the value it had when last saved (said once), a date, a time, a truth value or an error
// refused naming its cell.
class odsrows final : public rowsource {
 public:
  // Opens the table named (the first when empty) of the document b, which must outlive this:
  // why not, or empty.
  std::string open(const book& b, std::string_view sheet);
  rows::got next(std::vector<sheetcell>& cells, cellat& why) override;
  decimals sign() const override { return decimals::point; }
  void tell(std::vector<std::string>& notes) override;

 private:
  void start(std::string_view n, attrs a);
  void end(std::string_view n);
  void text(std::string_view s);
  void endcell();
  void fault(std::size_t col, std::string why);

  std::unique_ptr<xmlpart> x_;
  std::string sheet_, names_;  // the table wanted, and the names of those passed
  bool found_ = false, intable_ = false, done_ = false, toldformula_ = false;
  std::vector<sheetcell> row_;
  // Rows given; copies of row_ still to give, and empty rows to give before them.
  std::uint64_t nr_ = 0, copies_ = 0, blanks_ = 0;
  std::size_t col_ = 0, width_ = 0;  // cells placed in the row; the header's
  // The cell being read.
  bool incell_ = false, formula_ = false;
  int skip_ = 0, paras_ = 0;  // depth inside an annotation; paragraphs begun
  std::uint64_t repeat_ = 1, rowrepeat_ = 1;
  std::string type_, value_, content_, firstformula_, fault_;
  std::size_t faultcol_ = 0;
};

}  // namespace varnook
