#include "handoff.h"

#include <gtest/gtest.h>

#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include "passes.h"

namespace {

// Refuses the thread starts whose bit is set in refuse (the first start is bit 0), as the system
// does at its process limit, for as long as it lives; counts the starts asked for.
class refusing {
 public:
  explicit refusing(unsigned refuse) {
    refuse_ = refuse;
    asked_ = 0;
    startthread = [](std::function<void()> f) {
      if (refuse_ >> asked_++ & 1)
        throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again));
      return std::thread(std::move(f));
    };
  }
  ~refusing() { startthread = kept_; }
  refusing(const refusing&) = delete;
  refusing& operator=(const refusing&) = delete;
  static unsigned asked() { return asked_; }

 private:
  static inline unsigned refuse_, asked_;
  decltype(startthread) kept_ = startthread;
};

TEST(handoff, worksslotsinorderinlineoronathread) {
  // 40 values through a ring of 3 slots: the work doubles each, and stops after stopat if set.
  constexpr int n = 40;
  for (int spawnat : {0, 1, 7}) {  // 0: never
    for (unsigned refuse : {0u, 1u}) {
      for (int stopat : {0, 5, 20}) {
        refusing r(refuse);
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
            EXPECT_EQ(h.spawn(), refuse == 0);
          }
        }
        const bool whole = h.finish();
        while (back.size() < n) back.push_back(slot[h.take()]);
        const std::string at = "spawn at " + std::to_string(spawnat) + " refuse " +
                               std::to_string(refuse) + " stop at " + std::to_string(stopat);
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

// A catalog of about 1.3 MB: large enough that it is read ahead and its records are written on
// threads of their own; the item at overlongat, if any, has one line too many.
std::string bigcatalog(int overlongat = -1) {
  std::string bytes;
  for (int i = 0; i < 12000; ++i) {
    bytes += "Tools\nSwift no. " + std::to_string(i) + "\n" + std::to_string(i % 97) + ".5\n1.8\n";
    for (int note = 0; note < 1 + i % 6; ++note) bytes += std::string(10 + i % 50, 'n') + "\n";
    if (i == overlongat)
      for (int note = 0; note < 6; ++note) bytes += "more\n";
    bytes += "&\n";
  }
  return bytes;
}

struct run {
  result r;
  std::string out;
  std::vector<unsigned char> rec;
};

run compilemem(const std::string& bytes, std::size_t failat) {
  memsource in(bytes, failat);
  memsink out;
  std::vector<unsigned char> rec(catalogpass.size);
  result r = compile(in, out, catalogpass, rec.data());
  return {r, out.bytes, rec};
}

TEST(handoff, compilesthesamewhenthreadsarerefused) {
  // Refusing the first, the second or both thread starts of a pass: the reading thread, the
  // writing thread, or both are then done without.
  const std::string good = bigcatalog(), overlong = bigcatalog(11000);
  ASSERT_GT(good.size(), std::size_t{1} << 20);
  struct {
    const std::string& bytes;
    std::size_t failat;
    status want;
  } cases[] = {
      {good, memsource::npos, status::ok},
      {overlong, memsource::npos, status::overlong},
      {good, good.size() - 1000, status::readerr},
  };
  for (const auto& c : cases) {
    run threaded = [&] {
      refusing none(0);
      run got = compilemem(c.bytes, c.failat);
      EXPECT_EQ(refusing::asked(), 2u) << "both threads are asked for";
      return got;
    }();
    EXPECT_EQ(threaded.r.st, c.want);
    EXPECT_GT(threaded.out.size(), std::size_t{1} << 20);
    for (unsigned refuse : {1u, 2u, 3u}) {
      refusing r(refuse);
      run got = compilemem(c.bytes, c.failat);
      EXPECT_EQ(refusing::asked(), 2u) << "refused " << refuse;
      EXPECT_EQ(got.r.st, threaded.r.st) << "refused " << refuse;
      EXPECT_EQ(got.r.count, threaded.r.count) << "refused " << refuse;
      EXPECT_TRUE(got.out == threaded.out) << "refused " << refuse;
      EXPECT_EQ(got.rec, threaded.rec) << "refused " << refuse;
    }
  }
}

}  // namespace
