/*
 * Turns the arguments into a dumpoptions in two steps: scan walks them and passes options to a
 * lambda that sets flags and values, then checks on the whole result refuse combinations that
 * don't go together. A mistake is only recorded in error, so the caller must look there before
 * using the rest.
 */
#include "vdump/options.h"

namespace varnook {

dumpoptions parsedump(const std::vector<std::string>& args) {
  dumpoptions o;
  scan(args, o, [&o](const std::string& a, const optionvalue& value) {
    if (a == "--ctl") {
      o.ctl = true;
    } else if (a == "--diff") {
      o.diff = true;
    } else if (a == "--csv" || a.starts_with("--csv=")) {
      o.csv = true;
      // A bare --csv has 5 characters and so is plain; --csv=excel is cut after its 6th, leaving
      // excel. --csv= leaves an empty form, which is refused.
      const std::string form = a.size() > 5 ? a.substr(6) : "plain";
      if (form == "excel")
        o.form = csvform::excel;
      else if (form == "semicolon")
        o.form = csvform::semicolon;
      else if (form != "plain")
        o.error = "--csv= needs excel or semicolon";
    } else if (a == "--json") {
      o.json = true;
    } else if (a == "--xlsx") {
      o.xlsx = true;
    } else if (a == "--sheet" || a.starts_with("--sheet=")) {
      o.sheet = value("--sheet");
      if (o.sheet.empty()) o.error = "--sheet needs the name of a sheet";
    } else if (a == "-o" || a.starts_with("--output=")) {
      o.out = a == "-o" ? value("-o") : value("--output");
      // Refused here because an empty out later means standard output.
      if (o.out.empty()) o.error = "-o needs a file name";
    } else if (a == "--decimal-comma") {
      o.sign = decimals::comma;
    } else if (a == "--decimal-point") {
      o.sign = decimals::point;
    } else {
      return false;
    }
    return true;
  });
  // Of several mistakes, the last checked is told.
  if (o.error.empty() && !o.help) {
    // Later checks overwrite this: --diff with no file ends with the message about two files.
    if (o.files.empty()) o.error = "no file named";
    const char* one = o.ctl    ? "--ctl"
                      : o.csv  ? "--csv"
                      : o.json ? "--json"
                      : o.xlsx ? "--xlsx"
                               : nullptr;
    if (one && o.files.size() > 1 && !o.diff) o.error = std::string(one) + " takes one file";
    // The flags add up as 0 or 1, so --csv with --json gives 2, while --csv twice is still 1.
    if (o.ctl + o.csv + o.json + o.xlsx > 1)
      o.error = "choose one of --ctl, --csv, --json and --xlsx";
    if (o.xlsx && o.out.empty())
      o.error = "--xlsx needs -o FILE.xlsx: a workbook is no text for the screen";
    if (o.xlsx && o.diff) o.error = "choose one of --xlsx and --diff";
    if (!o.sheet.empty() && !o.ctl) o.error = "--sheet goes with --ctl, to read a workbook";
    if (o.diff && o.files.size() != 2) o.error = "--diff takes two files, the old and the new";
    if (o.diff && o.ctl) o.error = "choose one of --ctl and --diff";
  }
  return o;
}

}  // namespace varnook
