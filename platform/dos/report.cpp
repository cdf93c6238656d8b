/*
 * Sends text to standard output through writeall, turning line feeds into CR LF. A failed write
 * sets a flag that nothing here clears, and later text is still tried.
 */
#include "report.h"

#include "files.h"

namespace {

bool failed = false;

void put(std::string_view s) {
  if (!writeall(dos::stdouthandle, s.data(), s.size())) failed = true;
}

}  // namespace

void say(std::string_view s) {
  for (std::size_t lf; (lf = s.find('\n')) != std::string_view::npos; s.remove_prefix(lf + 1)) {
    put(s.substr(0, lf));
    put("\r\n");
  }
  put(s);
}

void say(std::string_view a, std::string_view b) {
  say(a);
  say(b);
  say("\n");
}

void saynumber(std::uint64_t n) {
  // Room for 18446744073709551615, the largest value; filled from the end, lowest digit first.
  char digits[20];
  std::size_t at = sizeof digits;
  do {
    digits[--at] = static_cast<char>('0' + n % 10);
    n /= 10;
  } while (n > 0);
  put({digits + at, sizeof digits - at});
}

bool reportfailed() { return failed; }
