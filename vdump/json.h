// Records as JSON for scripts.
#pragma once

#include <string>
#include <string_view>

#include "common/kinds.h"

namespace varnook {

// The whole records in bytes as one JSON document: an object holding the name of the file
// from, its kind's tag, the record size, and an array with an object for each record, its
// fields as cells gives them under their names; numbers as numbers, all else as strings.
std::string json(const kind& k, std::string_view bytes, std::string_view from);

// s as a JSON string: quotes, backslashes and control characters escaped, each byte that is
// not part of well-formed UTF-8 replaced by U+FFFD.
std::string jsonstring(std::string_view s);

}  // namespace varnook
