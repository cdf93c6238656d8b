// Records as JSON for scripts.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "common/kinds.h"
#include "common/textsink.h"
#include "common/walk.h"
#include "vdump/cells.h"

namespace varnook {

// Gives out the whole records of bytes as one JSON document: an object holding the bytes' name,
// its kind's tag, the record size, and an array with an object for each record, its fields as
// cells gives them under their names; numbers as numbers, all else as strings.
walked json(const kind& k, recordbytes& bytes, textsink& out);

// s as a JSON string: quotes, backslashes and control characters escaped, each byte that is
// not part of well-formed UTF-8 replaced by U+FFFD.
std::string jsonstring(std::string_view s);
void putjsonstring(std::string& out, std::string_view s);  // appends it to out, in one scan

// Cells as one JSON object on one line, each under its name; numbers as numbers, all else as
// strings.
std::string jsonobject(const std::vector<cell>& fields);

}  // namespace varnook
