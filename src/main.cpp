// vcompile: compiles CATALOG.CTL, PAYMETH.CTL and SHIPPERS.CTL in the current directory into
// VARNOOK.CAT, VARNOOK.PAY and VARNOOK.SHP, reporting on standard output.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>

#include "io.h"
#include "passes.h"

namespace {

void say(std::string_view s) { std::fwrite(s.data(), 1, s.size(), stdout); }

void say(std::string_view a, std::string_view b) {
  say(a);
  say(b);
  say("\n");
}

// Reports a file that cannot be opened (mode 1) or created (any other mode): returns the
// exit status of the run.
int cant_open(std::string_view fname, int mode) {
  say(mode == 1 ? "Error! Can't open " : "Error! Can't create ", fname);
  return 1;
}

struct closer {
  void operator()(std::FILE* f) const { std::fclose(f); }
};
using infile = std::unique_ptr<std::FILE, closer>;

// Opens the control file of a pass for reading, matching its name without regard to case.
infile opentxt(std::string_view upper) {
  std::string name = findname(upper);
  std::error_code ec;
  if (name.empty() || std::filesystem::is_directory(name, ec)) return nullptr;
  return infile(std::fopen(name.c_str(), "rb"));
}

// True when the entry named name is one of the run's control files, under any name.
bool iscontrol(const std::string& name) {
  for (const pass* q : {&catalogpass, &paymethpass, &shipperspass})
    if (samefile(name, findname(q->ctl))) return true;
  return false;
}

// The text of a text field: its bytes up to the first NUL.
std::string_view fieldtext(const unsigned char* rec, field f) {
  const char* p = reinterpret_cast<const char*>(rec + f.off);
  return {p, static_cast<std::size_t>(std::find(p, p + f.width, '\0') - p)};
}

// Runs one pass over its working record rec: returns 0, or the exit status of its stop.
int run(const pass& p, unsigned char* rec) {
  infile txtfile = opentxt(p.ctl);
  if (!txtfile) return cant_open(p.ctl, 1);
  std::string out = findname(p.out);
  if (iscontrol(out)) return cant_open(p.out, 0);  // creating it would truncate it
  std::error_code ec;
  bool replacing = !out.empty() && std::filesystem::file_size(out, ec) > 0 && !ec;
  std::FILE* dfile = std::fopen(out.empty() ? std::string(p.out).c_str() : out.c_str(), "wb");
  if (!dfile) return cant_open(p.out, 0);
  std::setvbuf(dfile, nullptr, _IONBF, 0);  // records come in large blocks: no second copy
  say("| Compiling ", p.ctl);
  filesource in(txtfile.get());
  filesink to(dfile, replacing);
  result r = compile(in, to, p, rec);
  txtfile.reset();
  bool written = closeout(dfile) && r.st != status::writeerr;
  if (r.st == status::overlong) {
    say(p.overlong);
    if (p.echo) say(fieldtext(rec, *p.echo), "");
  }
  if (r.st == status::readerr) say("Error! Can't read ", p.ctl);
  if (!written) say("Error! Can't write ", p.out);
  if (r.st != status::ok || !written) return 1;
  say("| " + std::to_string(r.count) + " records successfully compiled in ", p.ctl);
  return 0;
}

}  // namespace

int main() {
  say("\nVarnook Compiler v1.0\n\n");
  products prod;
  paymethods pay;
  shippers ship;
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
  if (std::fflush(stdout) != 0 || std::ferror(stdout)) status = 1;
  return status;
}
