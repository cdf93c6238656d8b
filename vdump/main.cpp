// vdump: shows the records of compiled files as tables, CSV or JSON, or writes the control
// file that compiles back to one of them or to the records of a CSV sheet.
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "common/guard.h"
#include "common/kinds.h"
#include "common/report.h"
#include "core/bytes.h"
#include "core/names.h"
#include "platform/newfile.h"
#include "platform/platform.h"
#include "platform/stdfile.h"
#include "vdump/book/read.h"
#include "vdump/book/write.h"
#include "vdump/csv.h"
#include "vdump/ctl.h"
#include "vdump/diff.h"
#include "vdump/json.h"
#include "vdump/options.h"
#include "vdump/sheet.h"
#include "vdump/table.h"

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

// Where the output goes: standard output, or the new file that replaces -o's file when whole.
class output final : public textout {
 public:
  explicit output(newfile* file) : file_(file) {}
  bool put(std::string_view s) override {
    if (file_) return file_->write(s);
    say(s);
    return true;  // standard output is checked at the end of the run
  }

 private:
  newfile* file_;
};

// Tells standard error what went wrong with a file.
void trouble(std::string_view file, std::string_view what) {
  complain("vdump", std::string(file) + ": " + std::string(what));
}

// Readies standard output for CSV and JSON, which are the same bytes on every system: on
// Windows, no carriage return goes before each line feed.
bool rawout() {
  if (platform::binaryout()) return true;
  trouble("standard output", "can't write bytes as they are");
  return false;
}

// Tells the faults of a sheet, if it has any: true if it has. One fault is one line; more are a
// line each, then one that counts them.
bool refusesheet(std::string_view name, const sheetrun& run) {
  constexpr std::string_view none = "; no control file written";
  if (run.faults == 1) trouble(name, where(run.no[0]) + run.no[0].why + std::string(none));
  if (run.faults <= 1) return run.faults == 1;
  for (const cellat& a : run.no) trouble(name, where(a) + a.why);
  std::string sum = count(run.faults, "fault");
  if (run.faults > run.no.size()) sum += ", the first " + std::to_string(run.no.size()) + " shown";
  trouble(name, sum + std::string(none));
  return true;
}

// Writes the control file of a CSV sheet's records: returns the exit status. The sheet is read
// twice, a row at a time: first to prove that a control file gives all of it, then to write
// that control file, so that nothing is written for a sheet that is refused.
int recoversheetfile(const dumpoptions& o, const std::string& name, output& out) {
  std::FILE* f = std::fopen(name.c_str(), "rb");
  if (!f) {
    trouble(name, syserror("can't open", errno));
    return 1;
  }
  filesource in(f);
  const sheetopts so{o.type, o.sign};
  sheetrun run = recoversheet(in, so, name);
  for (const std::string& note : run.notes) trouble(name, note);
  if (!run.faults && (std::fseek(f, 0, SEEK_SET) != 0 || std::ferror(f))) {
    run.no = {cellat{
        0, 0, "", syserror("can't read it a second time", errno) + " (give a file, not a pipe)"}};
    run.faults = 1;
  }
  if (!run.faults) {
    const std::uint64_t n = run.records;
    run = recoversheet(in, so, name, &out, n);
  }
  std::fclose(f);
  if (run.writeerr) return 1;  // told by the driver, which knows where the output goes
  return refusesheet(name, run) ? 1 : 0;
}

// Writes the control file of a workbook's sheet, as recoversheetfile that of a CSV sheet.
int recoverbookfile(const dumpoptions& o, const std::string& name, output& out) {
  if (!workbooks) {
    trouble(name, noworkbooks);
    return 2;
  }
  const sheetopts so{o.type, o.sign};
  sheetrun run = recoverbook(name, o.sheet, so, name);
  for (const std::string& note : run.notes) trouble(name, note);
  if (!run.faults) {
    const std::uint64_t n = run.records;
    run = recoverbook(name, o.sheet, so, name, &out, n);
  }
  if (run.writeerr) return 1;  // told by the driver, which knows where the output goes
  return refusesheet(name, run) ? 1 : 0;
}

// A compiled file by name, opened afresh for each reading.
class filerecords final : public recordbytes {
 public:
  explicit filerecords(std::string name) : name_(std::move(name)) {}
  std::unique_ptr<source> open() override {
    std::FILE* f = std::fopen(name_.c_str(), "rb");
    if (!f) {
      trouble(name_, syserror("can't open", errno));
      return nullptr;
    }
    return std::make_unique<openfile>(f, err);
  }
  std::string_view name() const override { return name_; }
  int err = 0;  // of the last read that failed

 private:
  // A file read and then closed.
  struct openfile final : source {
    openfile(std::FILE* f, int& err) : f(f), in(f), err(err) {}
    ~openfile() override { std::fclose(f); }
    openfile(const openfile&) = delete;
    openfile& operator=(const openfile&) = delete;
    std::ptrdiff_t read(char* buf, std::size_t n) override {
      std::ptrdiff_t got = in.read(buf, n);
      if (got < 0) err = errno;
      return got;
    }
    std::FILE* f;
    filesource in;
    int& err;
  };
  std::string name_;
};

// A compiled file holds a NUL in the last byte of every text field of every record; a text
// file holds none. So a file with no NUL where its first records would be is text: most
// likely a control file given for the file compiled from it.
bool text(const std::string& name) {
  std::FILE* f = std::fopen(name.c_str(), "rb");
  if (!f) return false;  // said when it is read
  std::string head(1 << 16, '\0');
  head.resize(std::fread(head.data(), 1, head.size(), f));
  std::fclose(f);
  return !head.empty() && head.find('\0') == std::string::npos;
}

// Shows one file: returns its exit status.
int show(const dumpoptions& o, const std::string& name, bool heading, output& out) {
  const bool workbook = samename(extension(name), "xlsx") || samename(extension(name), "ods");
  if (!o.sheet.empty() && !workbook) {
    trouble(name, "--sheet names a sheet of a workbook (.xlsx or .ods), and this is none");
    return 2;
  }
  if (o.ctl && samename(extension(name), "csv")) return recoversheetfile(o, name, out);
  if (o.ctl && workbook) return recoverbookfile(o, name, out);
  if (o.xlsx && !workbooks) {
    trouble(name, noworkbooks);
    return 2;
  }
  constexpr std::string_view compiles =
      "vcompile compiles it into the file that vdump shows (VARNOOK.CAT, VARNOOK.PAY or "
      "VARNOOK.SHP)";
  if (byctl(name) || samename(extension(name), "ctl")) {
    trouble(name, "it is a control file, not a compiled file: " + std::string(compiles));
    return 2;
  }
  const kind* k = o.type ? o.type : byname(name);
  if (!k) {
    trouble(name, "can't tell its kind from its name: use --type cat|pay|shp");
    return 1;
  }
  filerecords bytes(name);
  if (text(name)) {
    trouble(name, "it holds text, not records: if it is a control file, " + std::string(compiles));
    return 2;
  }
  const std::size_t size = k->compilepass.size;
  const emit put = [&](std::string_view s) { out.put(s); };
  walked w;
  if (o.ctl) {
    recovered r = recover(*k, bytes, put);
    w = r.read;
    if (r.no) {
      std::string at = "record " + std::to_string(r.no->record);
      if (!r.no->field.empty()) at += ", " + r.no->field;
      trouble(name, at + ": " + r.no->why + "; no control file written");
      return 1;
    }
  } else if (o.xlsx) {
    const bookwritten b = writebook(*k, bytes, name.substr(name.find_last_of("/\\") + 1), out);
    w = b.read;
    if (b.no) {
      trouble(name, "record " + std::to_string(b.no->record) + ", " + b.no->field + ": " +
                        b.no->why + "; no workbook written");
      return 1;
    }
    if (!b.trouble.empty() && !w.failed) {
      trouble(name, b.trouble);
      return 1;
    }
    if (b.writeerr) return 1;  // told by the driver
  } else if (o.csv || o.json) {
    if (o.out.empty() && !rawout()) return 1;
    w = o.csv ? csv(*k, bytes, put, o.form) : json(*k, bytes, put);
  } else {
    w = table(*k, bytes, put, [&](const walked& first) {
      if (heading)
        out.put(name + ": " + count(first.count, "record") + " of " + std::to_string(size) +
                " bytes (" + std::string(k->record) + ")\n");
    });
  }
  if (w.toolarge) {
    trouble(name, toolargetext());
    return 1;
  }
  if (w.failed) {
    if (bytes.err != 0)  // else opening failed, and said so
      trouble(name, syserror("can't read", bytes.err));
    return 1;
  }
  if (w.partial && !o.ctl) {
    trouble(name, cutshort(w.partial, w.count));
    return 1;
  }
  return 0;
}

}  // namespace

}  // namespace varnook

using namespace varnook;

static int run(int argc, char** argv) {
  sayby(platform::tell);
  dumpoptions o = parsedump(std::vector<std::string>(argv + 1, argv + argc));
  if (!o.error.empty()) {
    usage("vdump", o.error);
    return 2;
  }
  // The output replaces its file at the end: it must not be one that vdump reads.
  for (const std::string& f : o.files)
    if (!o.out.empty() && !o.help && platform::samefile(f, o.out)) {
      usage("vdump", "-o " + o.out + " names a file that vdump reads: name another");
      return 2;
    }
  newfile file;
  if (!o.out.empty() && !o.help && !file.open(o.out, !o.csv && !o.json && !o.xlsx)) {
    trouble(o.out, syserror("can't create", file.error()));
    return 1;
  }
  output out(o.out.empty() || o.help ? nullptr : &file);
  int status = 0;
  if (o.help) {
    out.put(helptext);
  } else if (o.diff) {
    diffed d = o.out.empty() && (o.csv || o.json) && !rawout()
                   ? diffed{2, {}, {}, {}}
                   : difffiles(o, [&](std::string_view s) { return out.put(s); });
    if (!d.file.empty()) trouble(d.file, d.trouble + "; no diff made");  // else the output failed
    status = d.status;
  } else {
    for (std::size_t i = 0; i < o.files.size(); ++i) {
      if (i > 0 && !o.ctl) out.put("\n");
      status = std::max(status, show(o, o.files[i], !o.ctl, out));
    }
  }
  // The file named by -o is replaced only by a run that did all it was asked: for --diff, one that
  // found the files the same or told how they differ.
  if (!o.out.empty() && !o.help && (status > (o.diff ? 1 : 0) || !file.commit())) {
    if (file.error()) {
      trouble(o.out, syserror("can't write", file.error()) + "; it keeps what it held");
      status = std::max(status, o.diff ? 2 : 1);
    }
    file.abandon();
  }
  if (!stdoutok()) {
    trouble("standard output", "can't write");
    status = std::max(status, o.diff ? 2 : 1);
  }
  return status;
}

int main(int argc, char** argv) { return guard("vdump", 1, run, argc, argv); }
