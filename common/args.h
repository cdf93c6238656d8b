// The command line of vdump, and of vcheck, which shares its options but those that only
// vdump's outputs have (--ctl, -o and the forms of sheets) and has --fix, --dry-run, --replace and
// --all of its own.
#pragma once

#include <string>
#include <vector>

#include "common/forms.h"
#include "common/kinds.h"

namespace varnook {

struct options {
  bool help = false, ctl = false;
  bool csv = false, json = false;    // --csv, --json: the records for spreadsheets or scripts
  bool fix = false, dryrun = false;  // vcheck's --fix, and --dry-run with it
  bool replace = false;              // vcheck's --replace with --fix: stand-ins written too
  bool all = false;                  // vcheck's --all: each line of a cause its own finding
  csvform form = csvform::plain;     // --csv=excel, --csv=semicolon: the CSV for a spreadsheet
  decimals sign = decimals::told;    // --decimal-comma, --decimal-point: of a sheet's numbers
  bool diff = false;                 // --diff: what changed between two files
  const kind* type = nullptr;        // --type: the kind of every file; else told by each name
  std::string out;                   // -o: the file that the output replaces; else standard output
  std::vector<std::string> files;
  std::string error;  // what is wrong with the command line; empty when nothing is
};

enum class tool { vdump, vcheck };

// Reads the arguments after the program's name: vdump needs a file named, vcheck does not
// (it then checks the shop's control files) and has none of vdump's output options.
options parse(const std::vector<std::string>& args, tool t = tool::vdump);

}  // namespace varnook
