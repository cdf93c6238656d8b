// Checks any bytes as each kind of control file, as vcheck does, and holds the findings to
// what compile writes from the same bytes (items as compile counts them, values as the records
// hold them, the over-long stop where the line model puts it), and to the findings of the
// same bytes given a few at a time.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

#include "common/kinds.h"
#include "fuzz/check.h"
#include "vcheck/agree.h"

namespace varnook {

namespace {

// The findings of a check, spelled out one a line, with its summary.
std::string report(const kind& k, const checked& c) {
  std::string r;
  for (const finding& f : c.found) (r += spelled(f)) += '\n';
  return r + summaryline("F", k, c.s);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const std::size_t step = size ? 1 + data[0] % 97 : 1, small = size ? 1 + data[size - 1] % 5 : 1;
  for (const kind& k : kinds) {
    tally t;
    const std::string why = disagreement(k, text, step, t);
    if (!why.empty()) std::fprintf(stderr, "%s: %s\n", std::string(k.tag).c_str(), why.c_str());
    CHECK(why.empty());
    const std::string whole = report(k, checking(k, text));
    CHECK(report(k, checking(k, text, small)) == whole);
  }
  return 0;
}

}  // namespace varnook
