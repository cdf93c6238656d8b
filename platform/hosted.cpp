// What every hosted platform does the same way, through the standard library's file system.
#include <algorithm>
#include <filesystem>
#include <system_error>
#include <utility>
#include <vector>

#include "core/names.h"
#include "platform/platform.h"

namespace varnook::platform {

bool findname(std::string_view upper, std::string& name) {
  std::vector<std::string> all;
  bool ok = findnames(".", upper, all);
  // The front entry is the preferred one because findnames sorts by better. A false result can
  // still come with a name, taken from the entries read before the error.
  name = all.empty() ? std::string() : std::move(all.front());
  return ok;
}

bool findnames(const std::string& dir, std::string_view upper, std::vector<std::string>& names) {
  names.clear();
  std::error_code ec;
  std::filesystem::directory_iterator it(dir, ec), end;
  // The ec test catches a folder that could not be opened. A failed increment also sets ec, which
  // ends the loop and becomes the false result, with the names gathered so far still sorted.
  for (; !ec && it != end; it.increment(ec)) {
    std::string entry = it->path().filename().string();
    if (samename(entry, upper)) names.push_back(std::move(entry));
  }
  std::sort(names.begin(), names.end(),
            [&](const std::string& a, const std::string& b) { return better(a, b, upper); });
  return !ec;
}

entry whatis(const std::string& name) {
  std::error_code ec;
  auto st = std::filesystem::status(name, ec);
  if (ec || !std::filesystem::exists(st)) return entry::none;
  return std::filesystem::is_directory(st) ? entry::directory : entry::other;
}

std::size_t namepart(const std::string& path) {
  // Counted back from the end: "sub/CATALOG.CTL" has 15 characters and its last part 11, which
  // gives 4. A path ending in a separator has an empty last part and gives its whole length.
  return path.size() - std::filesystem::path(path).filename().string().size();
}

bool samefile(const std::string& a, const std::string& b) {
  fileid x, y;
  return idof(a, x) == named::yes && idof(b, y) == named::yes && x == y;
}

}  // namespace varnook::platform
