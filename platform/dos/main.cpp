// VCOMPILE.COM: compiles CATALOG.CTL, PAYMETH.CTL and SHIPPERS.CTL in the current directory into
// VARNOOK.CAT, VARNOOK.PAY and VARNOOK.SHP, with the report, the exit status and the files of
// every other build. DOS matches names without regard to case: they are opened as they are.
#include <algorithm>
#include <cstring>

#include "files.h"
#include "int21.h"
#include "passes.h"
#include "report.h"

namespace {

// A file name as DOS wants it: the name's bytes and a NUL.
struct dosname {
  explicit dosname(std::string_view s) {
    std::size_t n = std::min(s.size(), sizeof text - 1);
    std::memcpy(text, s.data(), n);
    text[n] = '\0';
  }
  char text[13];  // an 8.3 name and its NUL
};

// Reports a file that cannot be opened (mode 1) or created (any other mode): returns the
// exit status of the run.
int cant_open(std::string_view fname, int mode) {
  say(mode == 1 ? "Error! Can't open " : "Error! Can't create ", fname);
  return 1;
}

// The text of a text field: its bytes up to the first NUL.
std::string_view fieldtext(const unsigned char* rec, field f) {
  const char* p = reinterpret_cast<const char*>(rec + f.off);
  return {p, static_cast<std::size_t>(std::find(p, p + f.width, '\0') - p)};
}

// Runs one pass over its working record rec: returns 0, or the exit status of its stop.
int run(const pass& p, unsigned char* rec) {
  int txtfile = dos::open(dosname(p.ctl).text);
  if (txtfile < 0) return cant_open(p.ctl, 1);
  int dfile = dos::create(dosname(p.out).text);
  if (dfile < 0) {
    dos::close(txtfile);
    return cant_open(p.out, 0);
  }
  say("| Compiling ", p.ctl);
  dossource in(txtfile);
  dossink to(dfile);
  result r = compile(in, to, p, rec);
  dos::close(txtfile);
  bool written = dos::close(dfile) && r.st != status::writeerr;
  if (r.st == status::overlong) {
    say(p.overlong);
    if (p.echo) say(fieldtext(rec, *p.echo), "");
  }
  if (r.st == status::readerr) say("Error! Can't read ", p.ctl);
  if (!written) say("Error! Can't write ", p.out);
  if (r.st != status::ok || !written) return 1;
  say("| ");
  saynumber(r.count);
  say(" records successfully compiled in ", p.ctl);
  return 0;
}

// The working records, for the whole run; the start-up code zeroes them.
products prod;
paymethods pay;
shippers ship;

}  // namespace

// Called by the start-up code: the exit status of the run.
extern "C" int dosmain() {
  say("\nVarnook Compiler v1.0\n\n");
  const std::pair<const pass&, unsigned char*> passes[] = {
      {catalogpass, prod.bytes.data()},
      {paymethpass, pay.bytes.data()},
      {shipperspass, ship.bytes.data()},
  };
  int status = 0;
  for (auto& [p, rec] : passes)
    if ((status = run(p, rec)) != 0) break;
  if (status == 0) say("| Done\n");
  // An operator who never saw the report must not be told that all went well.
  if (reportfailed()) status = 1;
  return status;
}
