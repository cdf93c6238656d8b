/*
 * Adds vcheck's own switches to the shared argument scan; the callback returns false for an option
 * it does not know.
 */
#include "vcheck/options.h"

namespace varnook {

checkoptions parsecheck(const std::vector<std::string>& args) {
  checkoptions o;
  scan(args, o, [&o](const std::string& a, const optionvalue&) {
    if (a == "--fix")
      o.fix = true;
    else if (a == "--dry-run")
      o.dryrun = true;
    else if (a == "--replace")
      o.replace = true;
    else if (a == "--all")
      o.all = true;
    else
      return false;
    return true;
  });
  // Tested after the scan, so that --fix may stand on either side; an earlier error is kept.
  if (o.error.empty() && o.dryrun && !o.fix) o.error = "--dry-run goes with --fix";
  if (o.error.empty() && o.replace && !o.fix) o.error = "--replace goes with --fix";
  return o;
}

}  // namespace varnook
