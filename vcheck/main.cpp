// vcheck: tells the operator, line by line, where what vcompile will compile from a control file
// differs from what was most likely meant, and with --fix repairs what can be repaired safely.
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "common/guard.h"
#include "common/kinds.h"
#include "common/report.h"
#include "common/shown.h"
#include "platform/lookup.h"
#include "platform/newfile.h"
#include "platform/platform.h"
#include "platform/stdfile.h"
#include "vcheck/check.h"
#include "vcheck/fix.h"
#include "vcheck/head.h"
#include "vcheck/options.h"

namespace varnook {
namespace {

constexpr std::string_view helptext =
    "usage: vcheck [--type cat|pay|shp] [--all] [--fix [--replace] [--dry-run]] [FILE...]\n"
    "\n"
    "Reads each control file exactly as vcompile does and reports, one line each, where what\n"
    "will be compiled differs from what was most likely meant: errors where the shop loses\n"
    "data, warnings where a line is compiled otherwise than written. With no FILE, checks\n"
    "CATALOG.CTL, PAYMETH.CTL and SHIPPERS.CTL in the current directory. Names are found\n"
    "without regard to case, as vcompile finds them.\n"
    "\n"
    "  --type     the kind of every FILE: cat, pay or shp; by default told by its name\n"
    "  --all      give each line of a cause found on several lines its own finding\n"
    "  --fix      repair what can be repaired without losing anything (a byte-order mark;\n"
    "             UTF-8, UTF-16 or Windows-1252 text; line ends of a carriage return alone;\n"
    "             blanks before \"&\", \"*\" or \";\") and write the file back, only if all of\n"
    "             it could be repaired; then report what is left\n"
    "  --replace  with --fix: also write a character that code page 437 lacks as its\n"
    "             stand-in, where it has a plain one (\"-\" for a dash, \"EUR\" for the euro)\n"
    "  --dry-run  with --fix: tell what would be repaired, and write nothing\n"
    "  --help     show this help\n"
    "\n"
    "Exit status: 0 when there is nothing to report, 1 when there are findings, 2 when a file\n"
    "could not be found, read or written, is no control file, or the command line is wrong.\n";

// A line of the report about the file named name as a whole.
void tell(const std::string& name, level lvl, std::string what) {
  say(reportline(name, {0, 0, lvl, std::move(what), 0, {}, false, 1}));
}

// Checks in, the file named name of kind k, and reports: returns the exit status. told counts
// the warnings about the file given before, which its summary counts too.
int report(const std::string& name, const kind& k, source& in, bool all, std::uint64_t told) {
  summary s = check(
      in, k, [&](const finding& x) { say(reportline(name, x)); }, all);
  if (s.readerr) tell(name, level::error, "can't read: the file is checked only up to here");
  s.warnings += told;
  say(summaryline(name, k, s));
  if (s.readerr) return 2;
  return s.errors + s.warnings + told > 0 ? 1 : 0;
}

// The largest file that --fix repairs: it holds the file and its repair in memory, a few times
// its size at most. A control file of the largest catalog the shop takes is a fraction of it.
constexpr std::size_t fixmost = std::size_t{64} << 20;

// True when the file named name still holds was, as it did when it was read.
bool unchanged(const std::string& name, std::string_view was) {
  std::FILE* f = std::fopen(name.c_str(), "rb");
  if (!f) return false;
  std::string now;
  char buf[1 << 16];
  std::size_t got;
  while (now.size() <= was.size() && (got = std::fread(buf, 1, sizeof buf, f)) > 0)
    now.append(buf, got);
  bool same = !std::ferror(f) && now == was;
  std::fclose(f);
  return same;
}

// Writes bytes over the file named name, which held was when it was read, as a whole: through a
// new file beside it, renamed over it once complete and only if the file still holds was, so
// that a line added meanwhile is not lost. What went wrong, with the file as it was, or nothing.
std::string writeback(const std::string& name, std::string_view was, std::string_view bytes) {
  newfile out;
  const std::string left = "; the file is left as it was";
  if (!out.open(name)) return "can't create a new file beside it: " + out.why() + left;
  if (!out.write(bytes)) return "can't write it: " + out.why() + left;
  if (!unchanged(name, was)) {
    out.abandon();
    return "it changed while vcheck fixed it, so it is not written back; run vcheck --fix again";
  }
  if (!out.commit()) {
    if (out.kept().empty()) return "can't write it: " + out.why() + left;
    return "not written back: " + out.why() + "; the fixed file is kept as " +
           shownname(out.kept());
  }
  return {};
}

// Repairs the file named name, of kind k, whose bytes are bytes, and reports what is left.
int repair(const std::string& name, const kind& k, const std::string& bytes, const checkoptions& o,
           std::uint64_t told) {
  const bool dryrun = o.dryrun;
  repaired r = fix(bytes, o.replace);
  std::uint64_t changes = 0;
  for (finding& f : r.told) {
    if (f.lvl == level::note) f.what = (dryrun ? "would fix: " : "fixed: ") + f.what, ++changes;
    say(reportline(name, f));
  }
  if (!r.whole) {
    say(shownname(name) + ": not fixed: the file is left as it was\n");
    memsource in(bytes);
    return std::max(report(name, k, in, o.all, told), 1);
  }
  if (changes == 0) {
    memsource in(bytes);
    return report(name, k, in, o.all, told);
  }
  if (dryrun) {
    say(shownname(name) + ": not written (--dry-run); as fixed, it would read:\n");
    memsource in(r.bytes);
    return std::max(report(name, k, in, o.all, told), 1);
  }
  if (std::string why = writeback(name, bytes, r.bytes); !why.empty()) {
    tell(name, level::error, why);
    return 2;
  }
  say(shownname(name) + ": fixed: written back with " + count(changes, "change") + "\n");
  memsource in(r.bytes);
  return report(name, k, in, o.all, told);
}

// Checks the file given names, of kind type or told by its name: returns its exit status.
int checkfile(const std::string& given, const kind* type, const checkoptions& o) {
  found f = lookup(given);
  const std::string& name = f.path.empty() ? given : f.path;
  auto fail = [&](const std::string& why) {
    tell(name, level::error, why);
    say(shownname(name) + ": not checked\n");
    return 2;
  };
  if (f.path.empty()) return fail("no such file");
  if (platform::whatis(name) == platform::entry::directory)
    return fail("can't open: it is a directory");
  for (const std::string& other : f.others)
    tell(name, level::warning,
         shownname(other) + " is there too, a name that differs only in case: vcompile reads " +
             shownname(name) + ", and so does vcheck; remove or rename the other");
  std::FILE* file = std::fopen(name.c_str(), "rb");
  if (!file) return fail(syserror("can't open", errno));
  filesource raw(file);
  peeked in(raw);
  int st = 2;
  if (lookat(in.head()) == looks::records) {
    st = fail(
        "this is a compiled file, not a control file: vdump shows its records, and vdump --ctl "
        "gives back the control file it was compiled from");
  } else if (const kind* k = type ? type : byctl(name); !k) {
    st = fail("can't tell its kind from its name: use --type cat|pay|shp");
  } else if (o.fix) {
    std::string bytes;
    char buf[1 << 16];
    std::ptrdiff_t got = 0;
    // Replacing a file of several names would part this one from the others.
    const std::int64_t names = platform::links(file);
    while (names == 1 && bytes.size() <= fixmost && (got = in.read(buf, sizeof buf)) > 0)
      bytes.append(buf, static_cast<std::size_t>(got));
    // Closed before it is replaced: Windows renames nothing over a file that is open.
    std::fclose(std::exchange(file, nullptr));
    if (names != 1)
      st = fail(names < 0 ? std::string("can't tell whether other names (hard links) share it, so "
                                        "it is not fixed")
                          : "it has " + std::to_string(names) +
                                " names (hard links), and the fixed file would replace this one "
                                "alone, so it is not fixed; fix a copy and copy it back over it");
    else if (bytes.size() > fixmost)
      st = fail("larger than the " + std::to_string(fixmost >> 20) +
                " MiB that vcheck --fix repairs, so it is not fixed; vcheck without --fix "
                "checks a file of any size");
    else if (got < 0)
      st = fail("can't read it, so it is not fixed");
    else
      st = repair(name, *k, bytes, o, f.others.size());
  } else {
    st = report(name, *k, in, o.all, f.others.size());
  }
  if (file) std::fclose(file);
  return st;
}

}  // namespace
}  // namespace varnook

using namespace varnook;

static int run(int argc, char** argv) {
  sayby(platform::tell);
  checkoptions o = parsecheck(std::vector<std::string>(argv + 1, argv + argc));
  if (!o.error.empty()) {
    usage("vcheck", o.error);
    return 2;
  }
  int status = 0;
  if (o.help) {
    say(helptext);
  } else if (o.files.empty()) {
    for (const kind& k : kinds)
      status = std::max(status, checkfile(std::string(k.compilepass.ctl), &k, o));
  } else {
    for (const std::string& name : o.files) status = std::max(status, checkfile(name, o.type, o));
  }
  if (!stdoutok()) {
    complain("vcheck", "can't write the report");
    status = 2;
  }
  return status;
}

int main(int argc, char** argv) { return guard("vcheck", 2, run, argc, argv); }
