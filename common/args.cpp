#include "common/args.h"

namespace varnook {

options parse(const std::vector<std::string>& args, tool t) {
  options o;
  bool more = true;  // options may still follow
  const bool vdump = t == tool::vdump;
  // The value of an option given as --name=value or as --name value, or empty.
  auto valueof = [&](std::size_t& i, std::string_view name) -> std::string {
    const std::string& a = args[i];
    if (a.size() > name.size()) return a.substr(name.size() + 1);
    return i + 1 < args.size() ? args[++i] : "";
  };
  for (std::size_t i = 0; i < args.size() && o.error.empty(); ++i) {
    const std::string& a = args[i];
    if (!more || a.size() < 2 || a[0] != '-') {
      o.files.push_back(a);
    } else if (a == "--") {
      more = false;
    } else if (a == "--help" || a == "-h") {
      o.help = true;
    } else if (a == "--ctl" && vdump) {
      o.ctl = true;
    } else if (a == "--fix" && !vdump) {
      o.fix = true;
    } else if (a == "--dry-run" && !vdump) {
      o.dryrun = true;
    } else if (a == "--replace" && !vdump) {
      o.replace = true;
    } else if (a == "--all" && !vdump) {
      o.all = true;
    } else if (a == "--diff" && vdump) {
      o.diff = true;
    } else if ((a == "--csv" || a.starts_with("--csv=")) && vdump) {
      o.csv = true;
      const std::string form = a.size() > 5 ? a.substr(6) : "plain";
      if (form == "excel")
        o.form = csvform::excel;
      else if (form == "semicolon")
        o.form = csvform::semicolon;
      else if (form != "plain")
        o.error = "--csv= needs excel or semicolon";
    } else if (a == "--json" && vdump) {
      o.json = true;
    } else if (a == "--type" || a.starts_with("--type=")) {
      if (!(o.type = bytag(valueof(i, "--type")))) o.error = "--type needs cat, pay or shp";
    } else if ((a == "-o" || a.starts_with("--output=")) && vdump) {
      o.out = a == "-o" ? valueof(i, "-o") : valueof(i, "--output");
      if (o.out.empty()) o.error = "-o needs a file name";
    } else if (a == "--decimal-comma" && vdump) {
      o.sign = decimals::comma;
    } else if (a == "--decimal-point" && vdump) {
      o.sign = decimals::point;
    } else {
      o.error = "unknown option " + a;
    }
  }
  if (o.error.empty() && o.dryrun && !o.fix) o.error = "--dry-run goes with --fix";
  if (o.error.empty() && o.replace && !o.fix) o.error = "--replace goes with --fix";
  if (o.error.empty() && !o.help && vdump) {
    if (o.files.empty()) o.error = "no file named";
    const char* one = o.ctl ? "--ctl" : o.csv ? "--csv" : o.json ? "--json" : nullptr;
    if (one && o.files.size() > 1 && !o.diff) o.error = std::string(one) + " takes one file";
    if (o.ctl + o.csv + o.json > 1) o.error = "choose one of --ctl, --csv and --json";
    if (o.diff && o.files.size() != 2) o.error = "--diff takes two files, the old and the new";
    if (o.diff && o.ctl) o.error = "choose one of --ctl and --diff";
  }
  return o;
}

}  // namespace varnook
