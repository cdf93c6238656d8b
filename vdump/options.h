// vdump's command line: the shared arguments, and the outputs: --ctl, --csv, --json, --diff,
// -o and a sheet's decimal sign.
#pragma once

#include <string>
#include <vector>

#include "common/args.h"
#include "common/forms.h"

namespace varnook {

struct dumpoptions : arguments {
  bool ctl = false;
  bool csv = false, json = false;  // --csv, --json: the records for spreadsheets or scripts
  csvform form = csvform::plain;   // --csv=excel, --csv=semicolon: the CSV for a spreadsheet
  decimals sign = decimals::told;  // --decimal-comma, --decimal-point: of a sheet's numbers
  bool xlsx = false;               // --xlsx: the records as a workbook
  std::string sheet;               // --sheet: the sheet of a workbook that --ctl reads
  bool diff = false;               // --diff: what changed between two files
  std::string out;                 // -o: the file that the output replaces; else standard output
};

// Reads the arguments after the program's name; unless asked for help, a file must be named.
dumpoptions parsedump(const std::vector<std::string>& args);

}  // namespace varnook
