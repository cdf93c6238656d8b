// vcheck's command line: the shared arguments, --all, and --fix with --dry-run and --replace.
// With no file named it checks the shop's control files.
#pragma once

#include <string>
#include <vector>

#include "common/args.h"

namespace varnook {

struct checkoptions : arguments {
  bool fix = false, dryrun = false;  // --fix, and --dry-run with it
  bool replace = false;              // --replace with --fix: stand-ins written too
  bool all = false;                  // --all: each line of a cause its own finding
};

// Reads the arguments after the program's name.
checkoptions parsecheck(const std::vector<std::string>& args);

}  // namespace varnook
