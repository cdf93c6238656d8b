// A sheet's rows as vdump's sheet reader splits them, for the fuzz targets that check what
// vdump makes of sheets and writes as them.
#pragma once

#include <algorithm>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/bytes.h"
#include "vdump/rows.h"
#include "vdump/sheettext.h"

namespace varnook {

using row = std::vector<std::string>;

// True when every cell of r is empty.
inline bool blank(const row& r) {
  return std::all_of(r.begin(), r.end(), [](const std::string& c) { return c.empty(); });
}

// The rows of a sheet as the sheet reader splits them: its text as UTF-8 in whichever form it was
// saved, cells at the separator its first row shows, blank rows at the end left out; up to the
// place where it is no CSV, if it is not.
struct split {
  std::vector<row> rows;
  std::optional<cellat> bad;
};

inline split splitrows(std::string_view text) {
  memsource in(text);
  sheettext t(in);
  rows r(t);
  split s;
  row cells;
  cellat why;
  for (rows::got g; (g = r.next(cells, why)) != rows::end;) {
    if (g == rows::bad) {
      s.bad = why;
      break;
    }
    s.rows.push_back(cells);
  }
  while (!s.rows.empty() && blank(s.rows.back())) s.rows.pop_back();
  return s;
}

}  // namespace varnook
