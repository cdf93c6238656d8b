// vcheck: tells the operator, line by line, where what vcompile will compile from a control file
// differs from what was most likely meant.
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <new>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "common/args.h"
#include "common/kinds.h"
#include "common/report.h"
#include "platform/platform.h"
#include "platform/stdfile.h"
#include "vcheck/check.h"

namespace varnook {

namespace {

constexpr std::string_view helptext =
    "usage: vcheck [--type cat|pay|shp] [FILE...]\n"
    "\n"
    "Reads each control file exactly as vcompile does and reports, one line each, where what\n"
    "will be compiled differs from what was most likely meant: errors where the shop loses\n"
    "data, warnings where a line is compiled otherwise than written. With no FILE, checks\n"
    "CATALOG.CTL, PAYMETH.CTL and SHIPPERS.CTL in the current directory.\n"
    "\n"
    "  --type    the kind of every FILE: cat, pay or shp; by default told by its name\n"
    "  --help    show this help\n"
    "\n"
    "Exit status: 0 when there is nothing to report, 1 when there are findings, 2 when a file\n"
    "could not be read or the command line is wrong.\n";

// Checks one file: returns its exit status.
int checkfile(const std::string& name, const kind& k) {
  auto fail = [&](const std::string& why) {
    say(name + ": error: " + why + "\n" + name + ": not checked\n");
    return 2;
  };
  std::error_code ec;
  if (std::filesystem::is_directory(name, ec)) return fail("can't open: it is a directory");
  std::FILE* f = std::fopen(name.c_str(), "rb");
  if (!f) return fail(std::string("can't open: ") + std::strerror(errno));
  filesource in(f);
  summary s = check(in, k, [&](const finding& x) { say(reportline(name, x)); });
  std::fclose(f);
  if (s.readerr) say(name + ": error: can't read: the file is checked only up to here\n");
  say(summaryline(name, s));
  if (s.readerr) return 2;
  return s.errors + s.warnings > 0 ? 1 : 0;
}

}  // namespace

}  // namespace varnook

using namespace varnook;

static int run(int argc, char** argv) {
  options o = parse(std::vector<std::string>(argv + 1, argv + argc), tool::vcheck);
  if (!o.error.empty()) {
    usage("vcheck", o.error);
    return 2;
  }
  int status = 0;
  if (o.help) {
    say(helptext);
  } else if (o.files.empty()) {
    for (const kind& k : kinds) {
      std::string name;
      platform::findname(k.p.ctl, name);
      int st = checkfile(name.empty() ? std::string(k.p.ctl) : name, k);
      status = std::max(status, st);
    }
  } else {
    for (const std::string& name : o.files) {
      const kind* k = o.type ? o.type : byctl(name);
      int st = 2;
      if (k)
        st = checkfile(name, *k);
      else
        say(name + ": error: can't tell its kind from its name: use --type cat|pay|shp\n");
      status = std::max(status, st);
    }
  }
  if (!stdoutok()) {
    complain("vcheck", "can't write the report");
    status = 2;
  }
  return status;
}

// Memory running out is said as any other trouble, never left to abort the program.
int main(int argc, char** argv) {
  try {
    return run(argc, argv);
  } catch (const std::bad_alloc&) {
    complain("vcheck", "out of memory");
    return 2;
  }
}
