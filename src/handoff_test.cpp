#include "handoff.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "refusing.h"

namespace {

TEST(handoff, worksslotsinorderinlineoronathread) {
  // 40 values through a ring of 3 slots: the work doubles each, and stops after stopat if set.
  constexpr int n = 40;
  for (int spawnat : {0, 1, 7}) {  // 0: never
    // Threads given or refused; on one processor none is asked for.
    for (auto [refuse, ncpus] : {std::pair{0u, 2u}, {1u, 2u}, {0u, 1u}}) {
      for (int stopat : {0, 5, 20}) {
        refusing r(refuse, ncpus);
        int slot[3] = {};
        std::vector<int> worked;
        handoff h(3, [&](std::size_t s) {
          worked.push_back(slot[s]);
          slot[s] *= 2;
          return slot[s] != 2 * stopat;
        });
        std::vector<int> back;
        for (int v = 1; v <= n; ++v) {
          int& b = slot[h.take()];
          if (v > 3) back.push_back(b);
          b = v;
          h.give();
          if (v == spawnat) {
            EXPECT_EQ(h.spawn(), refuse == 0 && ncpus > 1);
            EXPECT_EQ(refusing::asked(), ncpus > 1 ? 1u : 0u);
          }
        }
        const bool whole = h.finish();
        while (back.size() < n) back.push_back(slot[h.take()]);
        const std::string at = "spawn at " + std::to_string(spawnat) + " refuse " +
                               std::to_string(refuse) + " cpus " + std::to_string(ncpus) +
                               " stop at " + std::to_string(stopat);
        const int last = stopat == 0 ? n : stopat;
        EXPECT_EQ(whole, stopat == 0) << at;
        EXPECT_EQ(h.stopped(), stopat != 0) << at;
        ASSERT_EQ(worked.size(), static_cast<std::size_t>(last)) << at;
        for (int i = 0; i < last; ++i) EXPECT_EQ(worked[i], i + 1) << at;
        // Taken back in the order given: doubled up to the stop, as given after it.
        for (int v = 1; v <= n; ++v) EXPECT_EQ(back[v - 1], v <= last ? 2 * v : v) << at;
      }
    }
  }
}

}  // namespace
