// vdump: shows the records of compiled files as tables, CSV or JSON, or writes the control
// file that compiles back to one of them or to the records of a CSV sheet.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "common/args.h"
#include "common/kinds.h"
#include "common/report.h"
#include "core/names.h"
#include "platform/platform.h"
#include "vdump/csv.h"
#include "vdump/ctl.h"
#include "vdump/json.h"
#include "vdump/sheet.h"
#include "vdump/table.h"

namespace varnook {

namespace {

constexpr std::string_view helptext =
    "usage: vdump [--type cat|pay|shp] FILE...\n"
    "       vdump --csv|--json|--ctl [--type cat|pay|shp] FILE\n"
    "       vdump --ctl [--type cat|pay|shp] FILE.csv\n"
    "\n"
    "Shows each compiled file (VARNOOK.CAT, VARNOOK.PAY, VARNOOK.SHP) as a table, one row\n"
    "for each record. With --ctl, writes the control file that compiles back to exactly the\n"
    "same bytes, or says which record and field no control file can give; given a CSV sheet\n"
    "as --csv writes them, the control file that compiles to its rows' records.\n"
    "\n"
    "  --csv     write the records of FILE as CSV, a header row of field names first\n"
    "  --json    write the records of FILE as one JSON document\n"
    "  --ctl     write the control file of FILE, or of the sheet FILE.csv\n"
    "  --type    the kind of every FILE: cat, pay or shp; by default told by the extension\n"
    "  --help    show this help\n";

// Tells standard error what went wrong with a file.
void trouble(std::string_view file, std::string_view what) {
  complain("vdump", std::string(file) + ": " + std::string(what));
}

// The whole of a file, or false with a complaint.
bool slurp(const std::string& name, std::string& bytes) {
  std::FILE* f = std::fopen(name.c_str(), "rb");
  if (!f) {
    trouble(name, std::string("can't open: ") + std::strerror(errno));
    return false;
  }
  char buf[1 << 16];
  std::size_t got;
  while ((got = std::fread(buf, 1, sizeof buf, f)) > 0) bytes.append(buf, got);
  bool ok = !std::ferror(f);
  int err = errno;
  std::fclose(f);
  if (!ok) trouble(name, std::string("can't read: ") + std::strerror(err));
  return ok;
}

// Readies standard output for CSV and JSON, which are the same bytes on every system: on
// Windows, no carriage return goes before each line feed.
bool rawout() {
  if (platform::binaryout()) return true;
  trouble("standard output", "can't write bytes as they are");
  return false;
}

// Writes the control file of a CSV sheet's records: returns the exit status.
int unsheetfile(const options& o, const std::string& name) {
  std::string text;
  if (!slurp(name, text)) return 1;
  unsheeted u = unsheet(text, o.type, name);
  if (u.no) {
    const cellat& at = *u.no;
    std::string where;
    if (at.row) where = "row " + std::to_string(at.row);
    if (at.column) where += ", column " + std::to_string(at.column);
    if (at.column && !at.name.empty()) where += " (" + at.name + ")";
    trouble(name, (where.empty() ? "" : where + ": ") + at.why + "; no control file written");
    return 1;
  }
  say(u.text);
  return 0;
}

// Shows one file: returns its exit status.
int show(const options& o, const std::string& name, bool heading) {
  if (o.ctl && samename(extension(name), "csv")) return unsheetfile(o, name);
  const kind* k = o.type ? o.type : byname(name);
  if (!k) {
    trouble(name, "can't tell its kind from its name: use --type cat|pay|shp");
    return 1;
  }
  std::string bytes;
  if (!slurp(name, bytes)) return 1;
  const std::size_t size = k->p.size, n = bytes.size() / size;
  if (o.ctl) {
    recovered r = recover(*k, bytes, name);
    if (r.no) {
      std::string at = "record " + std::to_string(r.no->record);
      if (!r.no->field.empty()) at += ", " + r.no->field;
      trouble(name, at + ": " + r.no->why + "; no control file written");
      return 1;
    }
    say(r.text);
    return 0;
  }
  if (o.csv || o.json) {
    if (!rawout()) return 1;
    say(o.csv ? csv(*k, bytes) : json(*k, bytes, name));
  } else {
    if (heading)
      say(name + ": " + std::to_string(n) + " " + std::string(k->record) + " records of " +
          std::to_string(size) + " bytes\n");
    say(table(*k, bytes));
  }
  if (bytes.size() % size) {
    trouble(name, "cut short: " + std::to_string(bytes.size() % size) + " bytes after record " +
                      std::to_string(n) + " are not a whole record");
    return 1;
  }
  return 0;
}

}  // namespace

}  // namespace varnook

using namespace varnook;

int main(int argc, char** argv) {
  options o = parse(std::vector<std::string>(argv + 1, argv + argc));
  if (!o.error.empty()) {
    usage("vdump", o.error);
    return 2;
  }
  int status = 0;
  if (o.help) {
    say(helptext);
  } else {
    for (std::size_t i = 0; i < o.files.size(); ++i) {
      if (i > 0 && !o.ctl) say("\n");
      if (show(o, o.files[i], !o.ctl) != 0) status = 1;
    }
  }
  if (!stdoutok()) {
    trouble("standard output", "can't write");
    status = 1;
  }
  return status;
}
