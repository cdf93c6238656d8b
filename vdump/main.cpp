// vdump: shows the records of compiled files as tables, CSV or JSON, or writes the control
// file that compiles back to one of them or to the records of a CSV sheet. Here: the command
// line, where the output goes, and each file or the diff in turn.
#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "common/guard.h"
#include "common/report.h"
#include "common/shown.h"
#include "platform/lookup.h"
#include "platform/newfile.h"
#include "platform/platform.h"
#include "vdump/diff.h"
#include "vdump/dump.h"
#include "vdump/options.h"
#include "vdump/output.h"

namespace varnook {

namespace {

constexpr std::string_view helptext =
    "usage: vdump [--type cat|pay|shp] [-o OUT] FILE...\n"
    "       vdump --csv[=excel|=semicolon]|--json|--ctl [--type cat|pay|shp] [-o OUT] FILE\n"
    "       vdump --ctl [--type cat|pay|shp] [--decimal-comma|--decimal-point] [-o OUT] FILE.csv\n"
    "       vdump --ctl [--type cat|pay|shp] [--sheet NAME] [-o OUT] BOOK.xlsx\n"
    "       vdump --xlsx [--type cat|pay|shp] -o OUT.xlsx FILE\n"
    "       vdump --diff [--csv|--json] [--type cat|pay|shp] [-o OUT] OLD NEW\n"
    "\n"
    "Shows each compiled file (VARNOOK.CAT, VARNOOK.PAY, VARNOOK.SHP) as a table, one row\n"
    "for each record. With --ctl, writes the control file that compiles back to exactly the\n"
    "same bytes, or says which record and field no control file can give; given a CSV sheet\n"
    "as --csv or a spreadsheet program writes them, the control file that compiles to its\n"
    "rows' records.\n"
    "\n"
    "  --csv            write the records of FILE as CSV for scripts\n"
    "  --csv=excel      ... for a spreadsheet program set for decimal points\n"
    "  --csv=semicolon  ... for one set for decimal commas: semicolons, decimal commas\n"
    "  --json           write the records of FILE as one JSON document\n"
    "  --ctl            write the control file of FILE, or of the sheet FILE.csv or BOOK.xlsx\n"
    "  --xlsx           write the records of FILE as a workbook, to -o's file\n"
    "  --sheet NAME     the sheet of BOOK.xlsx to read; by default its first\n"
    "  --diff           show what changed from OLD to NEW, item by item; either may be a\n"
    "                   control file\n"
    "  --type           the kind of every FILE: cat, pay or shp; by default told by the extension\n"
    "  --decimal-comma  a sheet's numbers have decimal commas (the default with semicolons)\n"
    "  --decimal-point  a sheet's numbers have decimal points (the default with commas)\n"
    "  -o OUT           write to OUT, replacing it only when all was written; else to the screen\n"
    "  --help           show this help\n";

}  // namespace

}  // namespace varnook

using namespace varnook;

namespace {

// The status of trouble: 2 for --diff, whose 1 means that the files differ.
int troublestatus = 1;

// Whether the command line asks for --diff, before its first "--", told without allocating.
bool diffasked(int argc, char** argv) {
  for (int i = 1; i < argc && std::string_view(argv[i]) != "--"; ++i)
    if (std::string_view(argv[i]) == "--diff") return true;
  return false;
}

// The file that vdump writes for -o: found as vcompile finds names, so that where the folder
// holds the name in another case, the one that vcompile reads is written (and said).
std::string target(const std::string& given) {
  found t = lookup(given);
  if (t.path.empty() || (t.path == given && t.others.empty())) return given;
  std::string also;
  for (const std::string& o : t.others) also += (also.empty() ? "" : ", ") + shownname(o);
  trouble(shownname(given),
          (t.path == given ? std::string("writing it") : "writing " + shownname(t.path)) +
              ", the file of that name that vcompile reads here without regard to case" +
              (also.empty() ? "" : "; " + also + " left as it is"));
  return t.path;
}

int run(int argc, char** argv) {
  sayby(platform::tell);
  dumpoptions o = parsedump(std::vector<std::string>(argv + 1, argv + argc));
  if (!o.error.empty()) {
    usage("vdump", o.error);
    return 2;
  }
  if (o.diff) troublestatus = 2;  // as diffasked told
  const bool toout = !o.out.empty() && !o.help;
  // Every name is found as vcompile finds names, without regard to case.
  for (std::string& f : o.files)
    if (std::string p = lookup(f).path; !p.empty()) f = p;
  if (toout) o.out = target(o.out);
  // The output replaces its file at the end: it must not be one that vdump reads.
  for (const std::string& f : o.files)
    if (toout && platform::samefile(f, o.out)) {
      usage("vdump", "-o " + shownname(o.out) + " names a file that vdump reads: name another");
      return 2;
    }
  newfile file;
  if (toout && !file.open(o.out, !o.csv && !o.json && !o.xlsx)) {
    trouble(shownname(o.out), "can't create: " + file.why());
    return troublestatus;
  }
  output out(toout ? &file : nullptr);
  int status = 0;
  if (o.help) {
    out.put(helptext);
  } else if (o.diff) {
    diffed d =
        o.out.empty() && (o.csv || o.json) && !rawout() ? diffed{2, {}, {}, {}} : difffiles(o, out);
    if (!d.file.empty())  // else the output failed
      trouble(shownname(d.file), d.trouble + "; no diff made");
    status = d.status;
  } else {
    for (std::size_t i = 0; i < o.files.size(); ++i)
      status = std::max(status, dump(o, o.files[i], !o.ctl, i > 0 && !o.ctl, out));
  }
  // The file named by -o is replaced only by a run that did all it was asked: for --diff, one that
  // found the files the same or told how they differ.
  if (toout && (status > (o.diff ? 1 : 0) || !file.commit())) {
    if (!file.kept().empty()) {
      trouble(shownname(o.out), "not replaced: " + file.why() + "; what vdump wrote is kept as " +
                                    shownname(file.kept()));
      status = std::max(status, troublestatus);
    } else if (file.error()) {
      trouble(shownname(o.out), "can't write: " + file.why() + "; it keeps what it held");
      status = std::max(status, troublestatus);
    }
    file.abandon();
  }
  if (!stdoutok()) {
    trouble("standard output", "can't write");
    status = std::max(status, troublestatus);
  }
  return status;
}

}  // namespace

// Memory running out is trouble: for --diff, status 2, as 1 means that the files differ.
int main(int argc, char** argv) {
  return guard("vdump", diffasked(argc, argv) ? 2 : 1, run, argc, argv);
}
