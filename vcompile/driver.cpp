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

void sayline(files& f, std::string_view a, std::string_view b) {
  f.say(a);
  f.say(b);
  f.say("\n");
}

// Runs one pass over its working record rec: returns 0, or the exit status of its stop.
int runpass(files& f, const pass& p, unsigned char* rec, const workspace& w) {
  source* in = f.openctl(p.ctl);
  if (!in) return cant_open(f, p.ctl, reading);
  handoff* out = f.createout(p.out, p.size);
  if (!out) {
    f.closectl();
    return cant_open(f, p.out, creating);
  }
  sayline(f, "| Compiling ", p.ctl);
  result r = compile(*in, *out, p, rec, w);
  f.closectl();
  bool written = f.closeout() && r.st != status::writeerr;
  if (r.st == status::overlong) {
    f.say(p.overlong);
    if (p.overlongtext) {
      saytext(f, fieldtext(rec, *p.overlongtext));
      f.say("\n");
    }
  }
  if (r.st == status::readerr) sayline(f, "Error! Can't read ", p.ctl);
  if (!written) sayline(f, "Error! Can't write ", p.out);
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
  f.say("| Done\n");
  return 0;
}

}  // namespace varnook
