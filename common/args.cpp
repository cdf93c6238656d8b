#include "common/args.h"

namespace varnook {

options parse(const std::vector<std::string>& args, tool t) {
  options o;
  bool more = true;  // options may still follow
  for (std::size_t i = 0; i < args.size() && o.error.empty(); ++i) {
    const std::string& a = args[i];
    if (!more || a.size() < 2 || a[0] != '-') {
      o.files.push_back(a);
    } else if (a == "--") {
      more = false;
    } else if (a == "--help" || a == "-h") {
      o.help = true;
    } else if (a == "--ctl" && t == tool::vdump) {
      o.ctl = true;
    } else if (a == "--fix" && t == tool::vcheck) {
      o.fix = true;
    } else if (a == "--dry-run" && t == tool::vcheck) {
      o.dryrun = true;
    } else if (a == "--csv" && t == tool::vdump) {
      o.csv = true;
    } else if (a == "--json" && t == tool::vdump) {
      o.json = true;
    } else if (a == "--type" || a.starts_with("--type=")) {
      std::string tag = a.size() > 6 ? a.substr(7) : i + 1 < args.size() ? args[++i] : "";
      if (!(o.type = bytag(tag))) o.error = "--type needs cat, pay or shp";
    } else {
      o.error = "unknown option " + a;
    }
  }
  if (o.error.empty() && o.dryrun && !o.fix) o.error = "--dry-run goes with --fix";
  if (o.error.empty() && !o.help && t == tool::vdump) {
    if (o.files.empty()) o.error = "no file named";
    const char* one = o.ctl ? "--ctl" : o.csv ? "--csv" : o.json ? "--json" : nullptr;
    if (one && o.files.size() > 1) o.error = std::string(one) + " takes one file";
    if (o.ctl + o.csv + o.json > 1) o.error = "choose one of --ctl, --csv and --json";
  }
  return o;
}

}  // namespace varnook
