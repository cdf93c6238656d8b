// What every hosted platform does the same way, through the standard library's file system.
#include <filesystem>
#include <system_error>
#include <utility>

#include "core/names.h"
#include "platform/platform.h"

namespace varnook::platform {

bool findname(std::string_view upper, std::string& name) {
  name.clear();
  std::error_code ec;
  std::filesystem::directory_iterator it(".", ec), end;
  for (; !ec && it != end; it.increment(ec)) {
    std::string entry = it->path().filename().string();
    if (samename(entry, upper) && (name.empty() || better(entry, name, upper)))
      name = std::move(entry);
  }
  return !ec;
}

bool samefile(const std::string& a, const std::string& b) {
  std::error_code ec;
  return std::filesystem::equivalent(a, b, ec);
}

}  // namespace varnook::platform
