// The records of a compiled file as an Office Open XML workbook (.xlsx).
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "common/kinds.h"
#include "common/textsink.h"
#include "common/walk.h"
#include "vdump/ctl.h"

namespace varnook {

struct bookwritten {
  walked read;                // how the reading of the compiled file ended
  std::optional<refusal> no;  // a record that no workbook cell can hold
  std::string trouble;        // what went wrong in making the workbook, if anything
  bool writeerr = false;      // out could not take what was written to it
};

// Writes the records of bytes to out as a workbook of one sheet named sheet: a header row of
// the field names, frozen; texts as text cells in Unicode, translated from code page 437;
// numbers as number cells of exactly the values of the 32-bit reals and 16-bit integers; an
// infinity, a quiet NaN or a negative zero, which no number cell keeps (spreadsheet programs
// save -0 as 0), as a text cell (inf, -inf, nan, -nan, -0) that reads back as the same; each column
// as wide as its contents. A NaN with a payload has no cell and is refused. Nothing reaches out
// before the whole workbook is made.
bookwritten writebook(const kind& k, recordbytes& bytes, std::string_view sheet, textsink& out);

}  // namespace varnook
