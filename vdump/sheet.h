// A spreadsheet's rows back as the control file that compiles to their records.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "common/kinds.h"
#include "vdump/csv.h"

namespace varnook {

struct unsheeted {
  std::string text;          // the control file, empty when refused
  std::optional<cellat> no;  // set when there is none, naming the row and column at fault
};

// The control file that compiles to the records of the rows of a CSV text with a header row
// of field names as csv writes them, read as kind type or, when that is null, as the kind the
// header's columns name; from names the sheet in the control file's heading.
unsheeted unsheet(std::string_view text, const kind* type, std::string_view from);

}  // namespace varnook
