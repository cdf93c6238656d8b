#include "platform/lookup.h"

#include <filesystem>
#include <system_error>

#include "platform/platform.h"

namespace varnook {

namespace fs = std::filesystem;

found lookup(const std::string& given) {
  fs::path p(given), dir = p.parent_path();
  std::string upper = p.filename().string();
  for (char& c : upper) c = c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
  std::vector<std::string> names;
  if (!upper.empty()) platform::findnames(dir.empty() ? "." : dir.string(), upper, names);
  std::error_code ec;
  if (names.empty()) return {fs::exists(p, ec) ? given : std::string(), {}};
  // The folder as the operator spelt it, so that messages name the file the same way.
  std::string at = given.substr(0, given.size() - p.filename().string().size());
  found f{at + names.front(), {}};
  for (std::size_t i = 1; i < names.size(); ++i) f.others.push_back(at + names[i]);
  return f;
}

}  // namespace varnook
