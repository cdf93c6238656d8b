// Checks any bytes as each kind of control file, as vcheck does, and holds the findings to
// what compile writes from the same bytes (items as compile counts them, values as the records
// hold them, the over-long stop where the line model puts it), and to the findings of the
// same bytes given a few at a time; and its findings of a cause on many lines to the lines they
// stand for.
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
    const checked gathered = checking(k, text);
    CHECK(report(k, checking(k, text, small)) == report(k, gathered));
    // Gathering loses no line: a cause's finding stands for as many lines as give their own
    // when every line is asked for, of each level, and the summaries say so.
    const checked every = checking(k, text, stepsource::npos, true);
    for (level lvl : {level::error, level::warning}) {
      std::uint64_t lines = 0, findings = 0;
      for (const finding& f : gathered.found) lines += f.lvl == lvl ? f.lines : 0;
      for (const finding& f : every.found) findings += f.lvl == lvl;
      CHECK(lines == findings);
    }
    const summary &g = gathered.s, &e = every.s;
    CHECK(g.items == e.items);
    CHECK(g.errors - g.errorspread.findings + g.errorspread.lines == e.errors);
    CHECK(g.warnings - g.warningspread.findings + g.warningspread.lines == e.warnings);
  }
  return 0;
}

}  // namespace varnook
