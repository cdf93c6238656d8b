// vdump: shows the records of compiled files as tables, CSV or JSON, or writes the control
// file that compiles back to one of them or to the records of a CSV sheet.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <string_view>
#include <vector>

#include "common/args.h"
#include "common/kinds.h"
#include "common/report.h"
#include "core/names.h"
#include "platform/platform.h"
#include "platform/stdfile.h"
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

// A compiled file by name, opened afresh for each reading.
class filerecords final : public recordbytes {
 public:
  explicit filerecords(std::string name) : name_(std::move(name)) {}
  std::unique_ptr<source> open() override {
    std::FILE* f = std::fopen(name_.c_str(), "rb");
    if (!f) {
      trouble(name_, std::string("can't open: ") + std::strerror(errno));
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

// Shows one file: returns its exit status.
int show(const options& o, const std::string& name, bool heading) {
  if (o.ctl && samename(extension(name), "csv")) return unsheetfile(o, name);
  const kind* k = o.type ? o.type : byname(name);
  if (!k) {
    trouble(name, "can't tell its kind from its name: use --type cat|pay|shp");
    return 1;
  }
  filerecords bytes(name);
  const std::size_t size = k->p.size;
  walked w;
  if (o.ctl) {
    recovered r = recover(*k, bytes, say);
    w = r.read;
    if (r.no) {
      std::string at = "record " + std::to_string(r.no->record);
      if (!r.no->field.empty()) at += ", " + r.no->field;
      trouble(name, at + ": " + r.no->why + "; no control file written");
      return 1;
    }
  } else if (o.csv || o.json) {
    if (!rawout()) return 1;
    w = o.csv ? csv(*k, bytes, say) : json(*k, bytes, say);
  } else {
    w = table(*k, bytes, say, [&](const walked& first) {
      if (heading)
        say(name + ": " + std::to_string(first.count) + " " + std::string(k->record) +
            " records of " + std::to_string(size) + " bytes\n");
    });
  }
  if (w.toolarge) {
    trouble(name, "more than " + std::to_string(maxfilebytes >> 30) +
                      " GiB, far more than any shop's compiled file: not read further");
    return 1;
  }
  if (w.failed) {
    if (bytes.err != 0)  // else opening failed, and said so
      trouble(name, std::string("can't read: ") + std::strerror(bytes.err));
    return 1;
  }
  if (w.partial && !o.ctl) {
    trouble(name, "cut short: " + std::to_string(w.partial) + " bytes after record " +
                      std::to_string(w.count) + " are not a whole record");
    return 1;
  }
  return 0;
}

}  // namespace

}  // namespace varnook

using namespace varnook;

static int run(int argc, char** argv) {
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

// Memory running out is said as any other trouble, never left to abort the program.
int main(int argc, char** argv) {
  try {
    return run(argc, argv);
  } catch (const std::bad_alloc&) {
    complain("vdump", "out of memory");
    return 1;
  }
}
