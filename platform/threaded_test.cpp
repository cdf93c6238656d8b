#include "platform/threaded.h"

#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

#include "core/passes.h"
#include "core/recwriter.h"
#include "core/spread.h"
#include "platform/workers.h"
#include "tests/support/catalogs.h"
#include "tests/support/compiled.h"
#include "tests/support/refusing.h"

namespace varnook {
namespace {

// Takes the first writes whole, then fails; remembers what it took.
class failsink final : public sink {
 public:
  explicit failsink(int good) : good_(good) {}
  bool write(const unsigned char* p, std::size_t n) override {
    ++writes;
    // The refused call is counted in writes but adds nothing to bytes: with good 5, the sixth call
    // fails, leaving writes at 6 and five blocks in bytes.
    if (good_-- <= 0) return false;
    bytes.append(reinterpret_cast<const char*>(p), n);
    return true;
  }
  std::string bytes;
  int writes = 0;

 private:
  int good_;
};

TEST(threaded, writesblocksinorderinlineoronathread) {
  // 40 blocks through a ring of 3, each block one byte, taken back one at a time or all three at
  // once, the sink failing after stopat writes if set: the bytes written are the first blocks in
  // order, nothing after a failed write (and ThreadSanitizer sees no block refilled too soon).
  constexpr int n = 40;
  for (auto [refuse, ncpus, batch] :
       {std::tuple{0u, 2u, 1}, {0u, 2u, 3}, {1u, 2u, 1}, {0u, 1u, 3}}) {
    for (int stopat : {0, 1, 5, 20}) {
      const std::string at = "refuse " + std::to_string(refuse) + " cpus " + std::to_string(ncpus) +
                             " batch " + std::to_string(batch) + " stop at " +
                             std::to_string(stopat);
      refusing r(refuse, ncpus);
      failsink out(stopat == 0 ? n : stopat);
      unsigned char ring[3];
      bool ok = true;
      {
        threaded h(out, 3, refusing::threads());
        for (int v = 0; v < n && ok; ++v) {
          if (v >= 3 && v % batch == 0) ok = h.take(static_cast<std::size_t>(batch));
          if (!ok) break;
          ring[v % 3] = static_cast<unsigned char>('A' + v);
          ok = h.give(&ring[v % 3], 1, v == n - 1);
          if (v == 0) {
            EXPECT_EQ(h.onthread(), refuse == 0 && ncpus > 1) << at;
          }
        }
        ok = h.finish() && ok;
        EXPECT_EQ(refusing::asked(), ncpus > 1 ? 1u : 0u) << at;
      }
      const int last = stopat == 0 ? n : stopat;
      EXPECT_EQ(ok, stopat == 0) << at;
      EXPECT_EQ(out.writes, stopat == 0 ? n : stopat + 1) << at << ": nothing after a failure";
      std::string want;
      for (int v = 0; v < last; ++v) want += static_cast<char>('A' + v);
      EXPECT_EQ(out.bytes, want) << at;
    }
  }
}

TEST(threaded, asksnothreadforasingleblock) {
  refusing r(0);
  failsink out(1);
  threaded h(out, 3, refusing::threads());
  const unsigned char b = 'x';
  // With last set, give writes the block in line and skips the request for a thread.
  EXPECT_TRUE(h.give(&b, 1, true));
  EXPECT_TRUE(h.finish());
  EXPECT_EQ(refusing::asked(), 0u);
  EXPECT_EQ(out.bytes, "x");
}

// Compiles text with the catalog pass, its records written through threaded; with window, read
// in parts of window bytes at a time on worker threads.
compiledmem compilethreaded(const std::string& text, std::size_t failat, std::size_t window = 0) {
  static spreadspace mem;
  stepsource src(text, failat);
  memsink out;
  threaded h(out, outspace::ring, refusing::threads());
  workers w(spreadspace::parts, refusing::threads());
  const spreading s{&mem, &w, outspace::ring, window};
  workspace ws = defaultworkspace();
  if (window > 0) ws.spread = &s;
  compiledmem c{{}, {}, std::vector<unsigned char>(products::size)};
  c.r = compile(src, h, catalogpass, c.rec.data(), ws);
  EXPECT_TRUE(h.finish() || c.r.st == status::writeerr);
  c.records = std::move(out.bytes);
  return c;
}

TEST(threaded, compilesthesamewhateverthethreads) {
  // The writing thread given or refused, the parts read on three or four processors: each changes
  // nothing of what is written or said (the ThreadSanitizer build checks the threads).
  const std::string good = bigcatalog(), overlong = bigcatalog(9000);
  ASSERT_GT(good.size(), std::size_t{1} << 20);
  struct {
    std::string bytes;
    std::size_t failat;
    status want;
  } cases[] = {
      {good, stepsource::npos, status::ok},
      {overlong, stepsource::npos, status::overlong},
      {good, good.size() - 1000, status::readerr},
      {good.substr(0, 700000) + "\x1a" + good, stepsource::npos, status::ok},
  };
  for (const auto& c : cases) {
    compiledmem want = compilemem(catalogpass, c.bytes, c.failat);
    EXPECT_EQ(want.r.st, c.want);
    EXPECT_GT(want.records.size(), std::size_t{1} << 20);
    auto expectsame = [&](const compiledmem& got) {
      EXPECT_EQ(got.r.st, want.r.st);
      EXPECT_EQ(got.r.count, want.r.count);
      EXPECT_TRUE(got.records == want.records);
      EXPECT_EQ(got.rec, want.rec);
    };
    for (unsigned refuse : {0u, 1u}) {
      refusing r(refuse);
      expectsame(compilethreaded(c.bytes, c.failat));
      EXPECT_EQ(refusing::asked(), 1u) << "the writing thread is asked for";
    }
    for (auto [cpus, window] :
         {std::pair{3u, std::size_t{4000}}, {4u, std::size_t{4000}}, {4u, spreadspace::window}}) {
      refusing r(0, cpus);
      expectsame(compilethreaded(c.bytes, c.failat, window));
    }
  }
}

}  // namespace
}  // namespace varnook
