// Records as CSV for spreadsheets (RFC 4180), and CSV read back into rows of cells.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/kinds.h"
#include "common/walk.h"

namespace varnook {

// Gives out the whole records of bytes as CSV: a header row of the field names, then a row for
// each record with the fields as cells gives them; a cell is quoted when it holds a comma, a
// quote or a line end, its quotes doubled. Every row ends in CR LF.
walked csv(const kind& k, recordbytes& bytes, const emit& out);

// The whole records in bytes as CSV.
std::string csv(const kind& k, std::string_view bytes);

// A place in a sheet, and what is wrong there: the row and column count from 1; column 0
// stands for the row as a whole, and row 0 for the sheet as a whole.
struct cellat {
  std::size_t row, column;
  std::string name;  // the column's name in the header row, where it has one
  std::string why;
};

struct sheet {
  std::vector<std::vector<std::string>> rows;
  std::optional<cellat> bad;  // set when the text is not CSV; rows then hold what came before
};

// The rows of CSV text: rows end at CR LF or LF, the last one perhaps at the end of the text
// instead; cells end at commas. A cell that starts with a quote runs to the next lone quote,
// and two quotes in it stand for one; a quote elsewhere is a character like any other.
sheet readcsv(std::string_view text);

}  // namespace varnook
