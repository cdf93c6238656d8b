#include "vcompile/driver.h"

#include "core/passes.h"
#include "core/records.h"

namespace varnook {
namespace {

// The decimal digits of n, at the end of buf.
std::string_view decimal(std::uint64_t n, char (&buf)[20]) {
  char* p = buf + sizeof buf;
  do *--p = static_cast<char>('0' + n % 10);
  while ((n /= 10) != 0);
  return {p, static_cast<std::size_t>(buf + sizeof buf - p)};
}

// Text from a control file for the report: a control byte (0 to 31, 127), which could move a
// terminal's cursor or change its title, as \xHH; every other byte as it is.
void saytext(files& f, std::string_view text) {
  static constexpr char hex[] = "0123456789ABCDEF";
  for (std::size_t at = 0, from = 0; at <= text.size(); ++at) {
    auto c = at < text.size() ? static_cast<unsigned char>(text[at]) : 0;  // 0: the end
    if (c >= 0x20 && c != 0x7F) continue;
    f.say({text.data() + from, at - from});  // no substr: it may throw, and DOS has no throw
    if (at < text.size()) {
      const char esc[] = {'\\', 'x', hex[c >> 4], hex[c & 15]};
      f.say({esc, sizeof esc});
    }
    from = at + 1;
  }
}

// Kept out of line: each copy costs room in the 64 KiB of a DOS program.
[[gnu::noinline]] void sayline(files& f, std::string_view a, std::string_view b) {
  f.say(a);
  f.say(b);
  f.say("\n");
}

// Cuts the output that is open back to its last whole record, so that the shop program never
// reads part of one as a record, and looks at its size again, since a system may report a cut
// done that it did not make: false when the file may still end in part of a record.
bool cutback(files& f, std::size_t recsize) {
  std::int64_t size = f.outsize();
  if (size < 0) return false;
  auto whole = static_cast<std::uint64_t>(size) / recsize * recsize;
  if (whole == static_cast<std::uint64_t>(size)) return true;
  return f.cutout(whole) && f.outsize() == static_cast<std::int64_t>(whole);
}

// Ends a run the operator stopped: returns its exit status.
int saystopped(files& f) {
  f.say("Error! Stopped by Ctrl-C\n");
  return 1;
}

// Runs one pass over its working record rec: returns 0, or the exit status of its stop.
int runpass(files& f, const pass& p, unsigned char* rec, const workspace& w) {
  source* in = f.openctl(p.ctl);
  if (!in) return cant_open(f, p.ctl, reading);
  handoff* out = f.createout(p.out);
  if (!out) {
    f.closectl();
    return cant_open(f, p.out, creating);
  }
  sayline(f, "| Compiling ", p.ctl);
  result r = compile(*in, *out, p, rec, w);
  f.closectl();
  f.endout();
  bool whole = cutback(f, p.size);
  bool closed = f.closeout();
  bool stopped = f.stopped();  // the writes it refused are the stop's, not the disk's
  bool written = closed && whole && (stopped || r.st != status::writeerr);
  if (r.st == status::overlong) {
    f.say(p.overlong);
    if (p.overlongtext) {
      saytext(f, fieldtext(rec, *p.overlongtext));
      f.say("\n");
    }
  }
  if (r.st == status::readerr) sayline(f, "Error! Can't read ", p.ctl);
  if (!written) sayline(f, "Error! Can't write ", p.out);
  if (!whole) sayline(f, "Error! Can't cut back ", p.out);
  if (stopped) return saystopped(f);
  if (r.st != status::ok || !written) return 1;
  char buf[20];
  f.say("| ");
  f.say(decimal(r.count, buf));
  sayline(f, " records successfully compiled in ", p.ctl);
  return 0;
}

}  // namespace

int cant_open(files& f, std::string_view fname, mode m) {
  sayline(f, m == reading ? "Error! Can't open " : "Error! Can't create ", fname);
  return 1;
}

int run(files& f, const workspace& w) {
  f.say("\nVarnook Compiler v1.0\n\n");
  // The working records live for the whole run, zeroed at its start; each pass uses only its own.
  products prod;
  paymethods pay;
  shippers ship;
  const struct {
    const pass& p;
    unsigned char* rec;
  } passes[] = {
      {catalogpass, prod.bytes.data()},
      {paymethpass, pay.bytes.data()},
      {shipperspass, ship.bytes.data()},
  };
  for (const auto& [p, rec] : passes)
    if (int status = runpass(f, p, rec, w); status != 0) return status;
  if (f.stopped()) return saystopped(f);
  f.say("| Done\n");
  return 0;
}

}  // namespace varnook
