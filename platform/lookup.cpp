#include "platform/lookup.h"

#include "platform/platform.h"

namespace varnook {

found lookup(const std::string& given) {
  // The folder as the operator spelt it, so that messages name the file the same way.
  const std::string at = given.substr(0, platform::namepart(given));
  std::string upper = given.substr(at.size());
  for (char& c : upper) c = c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
  std::vector<std::string> names;
  if (!upper.empty()) platform::findnames(at.empty() ? "." : at, upper, names);
  if (names.empty())
    return {platform::whatis(given) != platform::entry::none ? given : std::string(), {}};
  found f{at + names.front(), {}};
  for (std::size_t i = 1; i < names.size(); ++i) f.others.push_back(at + names[i]);
  return f;
}

}  // namespace varnook
