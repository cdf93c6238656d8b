// A compiled file as a table for a terminal: one row for each record.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "common/kinds.h"
#include "common/textsink.h"
#include "common/walk.h"

namespace varnook {

// Gives out the table of the whole records of bytes: a heading of field names, then each
// record's number and fields, in UTF-8, columns padded to line up; numbers to the right. The
// bytes are read twice, first for the widths of the columns; before is told how the first
// reading ended before anything is given out, and gives nothing when it returns false.
walked table(const kind& k, recordbytes& bytes, textsink& out,
             const std::function<bool(const walked&)>& before = {});

}  // namespace varnook
