// The command line of vdump, and of vcheck, which shares its options but --ctl and has --fix
// and --dry-run of its own.
#pragma once

#include <string>
#include <vector>

#include "common/kinds.h"

namespace varnook {

struct options {
  bool help = false, ctl = false;
  bool csv = false, json = false;    // --csv, --json: the records for spreadsheets or scripts
  bool fix = false, dryrun = false;  // vcheck's --fix, and --dry-run with it
  const kind* type = nullptr;        // --type: the kind of every file; else told by each name
  std::vector<std::string> files;
  std::string error;  // what is wrong with the command line; empty when nothing is
};

enum class tool { vdump, vcheck };

// Reads the arguments after the program's name: vdump needs a file named, vcheck does not
// (it then checks the shop's control files) and has no --ctl.
options parse(const std::vector<std::string>& args, tool t = tool::vdump);

}  // namespace varnook
