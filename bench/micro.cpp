// Micro-benchmarks of the reading loop over a catalog in memory and of the two conversions.
#include <benchmark/benchmark.h>

#include <array>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "common/memcompile.h"
#include "core/convert.h"
#include "core/passes.h"
#include "core/records.h"
#include "core/splitter.h"
#include "tests/support/inparts.h"
#include "tests/support/shop.h"

namespace varnook {

namespace {

// Takes the records and forgets them.
class nullsink final : public sink {
 public:
  bool write(const unsigned char* p, std::size_t n) override {
    benchmark::DoNotOptimize(p);
    bytes += n;
    return true;
  }
  std::size_t bytes = 0;
};

// A generated catalog of n items.
std::string catalogtext(std::int64_t n) {
  std::string text;
  rng r(1);
  gencatalog(text, r, 0, static_cast<std::uint64_t>(n));
  return text;
}

// The line splitter alone.
void splitcatalog(benchmark::State& state) {
  std::string text = catalogtext(state.range(0));
  std::uint64_t count = 0;
  while (state.KeepRunning()) {
    memsource in(text);
    splitter ln(in, defaultworkspace().in);
    std::string_view line;
    while (ln.next(line) == splitter::got::line) ++count;
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
  state.SetItemsProcessed(static_cast<std::int64_t>(count));
}
BENCHMARK(splitcatalog)->Arg(20000);

// Compiles a generated catalog over and over in the memory of w.
void compileall(benchmark::State& state, const workspace& w) {
  std::string text = catalogtext(state.range(0));
  products prod;
  std::uint64_t records = 0;
  while (state.KeepRunning()) {
    memsource in(text);
    nullsink out;
    direct h(out);
    records += compile(in, h, catalogpass, prod.bytes.data(), w).count;
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
  state.SetItemsProcessed(static_cast<std::int64_t>(records));
}

// The whole reading loop: lines, fields and records.
void compilecatalog(benchmark::State& state) { compileall(state, defaultworkspace()); }
BENCHMARK(compilecatalog)->Arg(20000);

// The same read in parts, as vcompile reads a large file, on this thread alone.
void compilecatalogparts(benchmark::State& state) {
  static spreadspace mem;
  backwards one(1);
  const spreading s{&mem, &one, 1};
  workspace w = defaultworkspace();
  w.spread = &s;
  compileall(state, w);
}
BENCHMARK(compilecatalogparts)->Arg(20000);

// Typical integers of codes.
constexpr std::array<std::string_view, 8> integers = {"1", "0", "12", "99", "7", "3", "42", "5"};

template <typename texts, typename conv>
void convert(benchmark::State& state, const texts& t, conv f) {
  std::size_t bytes = 0;
  for (auto s : t) bytes += s.size();
  while (state.KeepRunning())
    for (auto s : t) benchmark::DoNotOptimize(f(s));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * t.size()));
}

// The prices and weights of generated shippers, as many kinds mixed as a shop has, so that no
// branch learns them: in place in their lines, with the bytes of a block behind the last.
struct prices {
  std::string text;
  std::vector<std::string_view> lines;
  prices() {
    rng r(1);
    genshippers(text, r, 0, 1000);
    text += std::string(splitter::readable, '\0');
    for (std::size_t at = 0, lf; (lf = text.find('\n', at)) != std::string::npos; at = lf + 1)
      if (digit(text[at])) lines.push_back(std::string_view(text).substr(at, lf - 1 - at));
  }
};

void realconvprices(benchmark::State& state) {
  prices p;
  convert(state, p.lines, realfield);
}
BENCHMARK(realconvprices);

// The same read as the passes read them, in place.
void realconvlines(benchmark::State& state) {
  prices p;
  convert(state, p.lines, realline);
}
BENCHMARK(realconvlines);

// A long text of many digits takes the general path.
void realconvlong(benchmark::State& state) {
  constexpr std::array<std::string_view, 8> texts = {
      "1.00000017881393432", "123456789.125", "3.4028235e38", "1e-40",
      "0.000123456789",      "98765432.5",    "7.1e-46",      "2.718281828459045"};
  convert(state, texts, realfield);
}
BENCHMARK(realconvlong);

void intconvcodes(benchmark::State& state) { convert(state, integers, intconv); }
BENCHMARK(intconvcodes);

}  // namespace

}  // namespace varnook

BENCHMARK_MAIN();
