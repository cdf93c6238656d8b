#include "vdump/dump.h"

#include <memory>
#include <string_view>

#include "common/kinds.h"
#include "common/report.h"
#include "common/shown.h"
#include "core/names.h"
#include "vdump/book/books.h"
#include "vdump/csv.h"
#include "vdump/ctl.h"
#include "vdump/input.h"
#include "vdump/json.h"
#include "vdump/sheet.h"
#include "vdump/table.h"

namespace varnook {

namespace {

// Why a reading of in failed: the system's reason where it gave one.
std::string readerror(const input& in) {
  return in.err ? syserror("can't read", in.err) : "can't read";
}

// Writes the control file of a CSV sheet's records: returns the exit status. The sheet is read
// once and held; its rows are gone through twice, first to prove that a control file gives all
// of them, then to write that control file, so that nothing is written for a sheet refused.
int sheetfile(const dumpoptions& o, const std::string& name, output& out) {
  input in(name, true);
  if (std::string no = in.load(); !no.empty()) {
    trouble(shownname(name), no);
    return 1;
  }
  const sheetopts so{o.type, o.sign};
  std::unique_ptr<source> first = in.open();
  sheetrun run = recoversheet(*first, so, name);
  for (const std::string& note : run.notes) trouble(shownname(name), note);
  if (!run.faults) {
    const std::uint64_t n = run.records;
    std::unique_ptr<source> again = in.open();
    if (!again) {
      trouble(shownname(name), readerror(in));
      return 1;
    }
    run = recoversheet(*again, so, name, &out, n);
  }
  if (run.writeerr) return 1;  // told by the driver, which knows where the output goes
  for (const std::string& line : faultlines(run)) trouble(shownname(name), line);
  return run.faults ? 1 : 0;
}

// Writes the control file of a workbook's sheet, as sheetfile that of a CSV sheet. The workbook
// is read once and held, so that both readings of its rows read the same bytes.
int bookfile(const dumpoptions& o, const std::string& name, output& out) {
  const std::string shown = shownname(name);
  std::string nobooks;
  const bookcalls* b = books(nobooks);
  if (!b) {
    trouble(shown, nobooks);
    return 2;
  }
  input in(name, true);
  if (std::string no = in.load(); !no.empty()) {
    trouble(shown, no);
    return 1;
  }
  if (std::unique_ptr<source> first = in.open()) {  // held to its end: its size is then known
    char buf[1 << 14];
    std::ptrdiff_t n = 0;
    while ((n = first->read(buf, sizeof buf)) > 0) {
    }
    if (n < 0) {
      trouble(shown, readerror(in));
      return 1;
    }
  }
  const sheetopts so{o.type, o.sign};
  sheetrun run = b->recover(in, o.sheet, so, name, nullptr, 0);
  for (const std::string& note : run.notes) trouble(shown, note);
  if (!run.faults) {
    const std::uint64_t n = run.records;
    run = b->recover(in, o.sheet, so, name, &out, n);
  }
  if (run.writeerr) return 1;  // told by the driver, which knows where the output goes
  for (const std::string& line : faultlines(run)) trouble(shown, line);
  return run.faults ? 1 : 0;
}

}  // namespace

int dump(const dumpoptions& o, const std::string& name, bool heading, bool gap, output& out) {
  const std::string shown = shownname(name);
  const bool workbook = samename(extension(name), "xlsx") || samename(extension(name), "ods");
  if (!o.sheet.empty() && !workbook) {
    trouble(shown, "--sheet names a sheet of a workbook (.xlsx or .ods), and this is none");
    return 2;
  }
  if (o.ctl && samename(extension(name), "csv")) return sheetfile(o, name, out);
  if (o.ctl && workbook) return bookfile(o, name, out);
  std::string nobooks;
  const bookcalls* calls = o.xlsx ? books(nobooks) : nullptr;
  if (o.xlsx && !calls) {
    trouble(shown, nobooks);
    return 2;
  }
  constexpr std::string_view compiles =
      "vcompile compiles it into the file that vdump shows (VARNOOK.CAT, VARNOOK.PAY or "
      "VARNOOK.SHP)";
  if (byctl(name) || samename(extension(name), "ctl")) {
    trouble(shown, "it is a control file, not a compiled file: " + std::string(compiles));
    return 2;
  }
  const kind* k = o.type ? o.type : byname(name);
  if (!k) {
    trouble(shown, "can't tell its kind from its name: use --type cat|pay|shp");
    return 1;
  }
  input bytes(name);
  if (std::string no = bytes.load(); !no.empty()) {
    trouble(shown, no);
    return 1;
  }
  if (bytes.text()) {
    trouble(shown, "it holds text, not records: if it is a control file, " + std::string(compiles));
    return 2;
  }
  const std::size_t size = k->compilepass.size;
  if ((o.csv || o.json) && o.out.empty() && !rawout()) return 1;
  walked w;
  if (o.ctl) {
    recovered r = recover(*k, bytes, out, o.out.empty());  // a new file is dropped on a refusal
    w = r.read;
    if (r.no) {
      std::string at = "record " + std::to_string(r.no->record);
      if (!r.no->field.empty()) at += ", " + r.no->field;
      trouble(shown, at + ": " + r.no->why + "; no control file written");
      return 1;
    }
  } else if (o.xlsx) {
    const bookwritten b = calls->write(*k, bytes, name.substr(name.find_last_of("/\\") + 1), out);
    w = b.read;
    if (b.no) {
      trouble(shown, "record " + std::to_string(b.no->record) + ", " + b.no->field + ": " +
                         b.no->why + "; no workbook written");
      return 1;
    }
    if (!b.trouble.empty() && !w.failed) {
      trouble(shown, b.trouble);
      return 1;
    }
    if (b.writeerr) return 1;  // told by the driver
  } else if (o.csv || o.json) {
    w = o.csv ? csv(*k, bytes, out, o.form) : json(*k, bytes, out);
  } else {
    bool headfailed = false;
    w = table(*k, bytes, out, [&](const walked& first) {
      if (first.failed || first.toolarge) return false;
      return !heading ||
             !(headfailed = !out.put((gap ? "\n" : "") + name + ": " +
                                     count(first.count, "record") + " of " + std::to_string(size) +
                                     " bytes (" + std::string(k->record) + ")\n"));
    });
    if (headfailed) return 1;  // told by the driver
  }
  if (w.writefailed) return 1;  // told by the driver, which knows where the output goes
  if (w.toolarge) {
    trouble(shown, toolargetext());
    return 1;
  }
  if (w.failed) {
    trouble(shown, readerror(bytes));
    return 1;
  }
  if (w.partial && !o.ctl) {
    trouble(shown, cutshort(w.partial, w.count));
    return 1;
  }
  return 0;
}

}  // namespace varnook
