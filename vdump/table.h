// A compiled file as a table for a terminal: one row for each record.
#pragma once

#include <string>
#include <string_view>

#include "common/kinds.h"

namespace varnook {

// The table of the whole records in bytes: a heading of field names, then each record's
// number and fields, in UTF-8, columns padded to line up; numbers to the right.
std::string table(const kind& k, std::string_view bytes);

}  // namespace varnook
