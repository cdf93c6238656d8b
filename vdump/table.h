// A compiled file as a table for a terminal: one row for each record.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "common/kinds.h"
#include "common/walk.h"

namespace varnook {

// Gives out the table of the whole records of bytes: a heading of field names, then each
// record's number and fields, in UTF-8, columns padded to line up; numbers to the right. The
// bytes are read twice, first for the widths of the columns; before is told how the first
// reading ended before anything is given out.
walked table(const kind& k, recordbytes& bytes, const emit& out,
             const std::function<void(const walked&)>& before = {});

// The table of the whole records in bytes.
std::string table(const kind& k, std::string_view bytes);

}  // namespace varnook
