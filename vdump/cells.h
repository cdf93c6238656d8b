// The fields of a compiled record as data for spreadsheets and scripts.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "common/kinds.h"

namespace varnook {

struct cell {
  std::string_view name;
  std::string text;  // a text in UTF-8, an integer in decimal, a real as realcell spells it
  bool number;       // an integer or a finite real, as opposed to a text or a name
};

// The names of the fields of k in the order cells gives them: itemnr first where the kind has
// one, then each slot's field in line order.
std::vector<std::string_view> columns(const kind& k);

// The fields of the record at rec, as columns names them; texts as the table shows them.
std::vector<cell> cells(const kind& k, const unsigned char* rec);

// A real's spelling for other programs: the shortest decimal that reads back to the same
// value, -0 for negative zero, inf or -inf, nan or -nan for the quiet NaNs, and nan(0x...)
// with all 32 bits in hexadecimal for any other NaN.
std::string realcell(std::uint32_t bits);

}  // namespace varnook
