// vcheck's command line: the shared arguments, and --fix with --dry-run. With no file named it
// checks the shop's control files.
#pragma once

#include <string>
#include <vector>

#include "common/args.h"

namespace varnook {

struct checkoptions : arguments {
  bool fix = false, dryrun = false;  // --fix, and --dry-run with it
};

// Reads the arguments after the program's name.
checkoptions parsecheck(const std::vector<std::string>& args);

}  // namespace varnook
