#include "platform/workers.h"

#include <gtest/gtest.h>

#include <atomic>

#include "tests/support/refusing.h"

namespace varnook {
namespace {

// Counts each part's call.
class counting final : public job {
 public:
  void part(std::size_t i) override { calls[i].fetch_add(1); }
  std::atomic<int> calls[64] = {};
};

TEST(workers, callseachpartonceineveryjob) {
  // Threads given, refused one or all, or one or two processors: every part read once, and the
  // width what was had.
  struct {
    unsigned refuse, cpus;
    std::size_t width;
  } cases[] = {{0, 4, 4}, {2, 4, 2}, {7, 4, 1}, {0, 1, 1}, {0, 2, 1}, {0, 8, 3}};
  for (const auto& c : cases) {
    refusing r(c.refuse, c.cpus);
    workers w(3 + (c.cpus == 4), refusing::threads());
    for (std::size_t n : {1, 4, 2, 64, 3}) {
      counting j;
      w.start(j, n);
      w.wait();
      for (std::size_t i = 0; i < 64; ++i) EXPECT_EQ(j.calls[i].load(), i < n ? 1 : 0) << i;
    }
    EXPECT_EQ(w.width(), c.width) << c.refuse << " " << c.cpus;
  }
}

}  // namespace
}  // namespace varnook
