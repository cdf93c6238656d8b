// A sheet's rows, one at a time, in bounded memory.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "core/bytes.h"
#include "core/names.h"

namespace varnook {

// A place in a sheet, and what is wrong there: the row and column count from 1; column 0
// stands for the row as a whole, and row 0 for the sheet as a whole.
struct cellat {
  std::uint64_t row;
  std::size_t column;
  std::string name;  // the column's name in the header row, where it has one
  std::string why;
};

// Splits CSV text into rows of cells: rows end at CR LF or LF, the last one perhaps at the end
// of the text instead; cells end at the separator. A cell that starts with a quote runs to the
// next lone quote, and two quotes in it stand for one; a quote elsewhere is a character like
// any other. A carriage return alone outside quotes in the header row, a line end of old Macs,
// is refused: read as a character, it would make a whole sheet one long row. In a later row it
// is a character of its cell.
class rows {
 public:
  // sep is the separator, or 0 to tell it from the first row: of comma, semicolon and tab the
  // one it holds most often outside quotes, a comma when it holds none of them.
  explicit rows(source& in, char sep = 0) : in_(in), sep_(sep) {}
  enum got { row, end, bad };
  // Reads the next row into cells; at bad, why says what is wrong and where. A row (its line
  // end not counted) may be at most longest bytes long, so that a file that never ends, or one
  // that is no sheet, is refused before it fills the memory.
  got next(std::vector<std::string>& cells, cellat& why);
  static constexpr std::size_t longest = 1 << 16;
  char sep() const { return sep_; }

 private:
  int peek(std::size_t i);  // the byte i ahead, -1 at the end of the text (or a read error)
  void skip(std::size_t n) { pos_ += n; }
  std::size_t eol(std::size_t i);  // the length of a line end i ahead, 0 if none is there
  char tell();                     // the separator of the first row

  source& in_;
  char sep_;
  std::string buf_;
  std::size_t pos_ = 0;
  std::size_t chunk_ = 1 << 12;  // read at a time: small first, for the many small sheets
  bool end_ = false, failed_ = false;
  std::uint64_t nr_ = 0;  // rows read
};

}  // namespace varnook
