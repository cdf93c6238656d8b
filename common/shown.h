// Text from an input file as a message shows it: nothing a file holds can move a terminal's
// cursor, change its title or fill a screen.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace varnook {

// At most this many characters of a text are shown.
inline constexpr std::size_t shownmost = 40;

// text for a message: printable ASCII and well-formed UTF-8 characters as they are; control
// characters (bytes 0 to 31 and 127, and U+0080 to U+009F), a backslash and bytes that are not
// UTF-8 as \xHH (\\ for the backslash); cut after most characters with "..." when longer.
std::string shown(std::string_view text, std::size_t most = shownmost);

// A file name for a message, escaped as shown escapes a text and never cut: a name given on the
// command line or found in a folder reaches the terminal only as characters that print.
std::string shownname(std::string_view name);

}  // namespace varnook
