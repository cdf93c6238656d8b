/*
 * Sorts a command line into shared options, file names and the program's own options in one pass
 * from left to right, stopping once an error is set.
 */
#include "common/args.h"

namespace varnook {

void scan(const std::vector<std::string>& args, arguments& o, const ownoptions& own) {
  bool more = true;  // options may still follow
  std::size_t i = 0;
  const optionvalue value = [&](std::string_view name) -> std::string {
    const std::string& a = args[i];
    if (a.size() > name.size()) return a.substr(name.size() + 1);
    // Stepping i here keeps the loop from reading the value again as an argument.
    return i + 1 < args.size() ? args[++i] : "";
  };
  for (; i < args.size() && o.error.empty(); ++i) {
    const std::string& a = args[i];
    // A lone "-" is a file name.
    if (!more || a.size() < 2 || a[0] != '-') {
      o.files.push_back(a);
    } else if (a == "--") {
      more = false;
    } else if (a == "--help" || a == "-h") {
      o.help = true;
    } else if (a == "--type" || a.starts_with("--type=")) {
      if (!(o.type = bytag(value("--type")))) o.error = "--type needs cat, pay or shp";
    } else if (!own(a, value)) {
      o.error = "unknown option " + a;
    }
  }
}

}  // namespace varnook
