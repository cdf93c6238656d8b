// Replacing a file as a whole, so that a failure at any point leaves it as it was.
#pragma once

#include <string>
#include <string_view>

namespace varnook {

// Replaces the file named path (a link: the file it names) by bytes: writes them to a new file
// beside it, named path and ".new", then renames that over it once all of it is written and
// closed. Returns what went wrong, with the file as it was and no new file left; empty when
// done. A ".new" file that is there already is left alone, and nothing is done.
std::string replace(const std::string& path, std::string_view bytes);

}  // namespace varnook
