// Reading UTF-16, what Windows calls "Unicode", one character at a time.
#pragma once

#include <cstddef>
#include <string_view>

namespace varnook {

// The code point of the UTF-16 character at s[at], little-endian when le and big-endian
// otherwise, moving at past it; or -1 when none starts there (a surrogate without its pair, or
// a last byte alone), moving at past the one unit.
long decode16(std::string_view s, std::size_t& at, bool le);

}  // namespace varnook
