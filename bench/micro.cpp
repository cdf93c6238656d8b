// Micro-benchmarks of the reading loop over a catalog in memory and of the two conversions.
#include <benchmark/benchmark.h>

#include <array>
#include <string>
#include <string_view>

#include "common/memcompile.h"
#include "core/convert.h"
#include "core/passes.h"
#include "core/records.h"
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

// Typical data lines of prices, weights and limits.
constexpr std::array<std::string_view, 8> reals = {"12.50", "0.5", "1999",    "6.95",
                                                   "0.25",  "32",  "2500.00", "4.1"};
constexpr std::array<std::string_view, 8> integers = {"1", "0", "12", "99", "7", "3", "42", "5"};

template <typename conv>
void convert(benchmark::State& state, const std::array<std::string_view, 8>& texts, conv f) {
  std::size_t bytes = 0;
  for (auto t : texts) bytes += t.size();
  while (state.KeepRunning())
    for (auto t : texts) benchmark::DoNotOptimize(f(t));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * texts.size()));
}

void realconvprices(benchmark::State& state) { convert(state, reals, realfield); }
BENCHMARK(realconvprices);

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
