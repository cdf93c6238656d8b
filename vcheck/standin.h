// Stand-ins for the characters that code page 437 lacks: what the shop can show in their place
// and keep what the text meant ("-" for a dash, "EUR" for the euro sign, "o" for ø). Both the
// check, which suggests them, and vcheck --fix --replace, which writes them, read this table.
#pragma once

#include <string_view>

namespace varnook {

// The ASCII text that stands in for the code point cp where code page 437 has no character
// for it; empty where there is no plain one (or cp needs none).
std::string_view standin(long cp);

}  // namespace varnook
