#include "vdump/aside.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "tests/support/refusing.h"

namespace varnook {
namespace {

// Takes the first puts whole, then fails; keeps what it took.
class failing final : public textsink {
 public:
  explicit failing(int good) : good_(good) {}
  bool put(std::string_view s) override {
    if (good_-- <= 0) return false;
    text += s;
    return true;
  }
  std::string text;

 private:
  int good_;
};

// The text comes out whole and in order, in pieces of every size, on a thread or in line; after
// a write that fails, puts and finish say so, and nothing more is written.
TEST(textaside, writesthetextinorderonathreadorinline) {
  std::string text;
  for (int i = 0; text.size() < 3'000'000; ++i) text += std::string(i % 300, 'a' + i % 26) + '\n';
  for (auto [refuse, ncpus] : {std::pair{0u, 4u}, {1u, 4u}, {0u, 1u}}) {
    for (int good : {1 << 30, 0, 3}) {
      refusing r(refuse, ncpus);
      failing out(good);
      bool ok = true;
      {
        textaside a(out, refusing::threads());
        for (std::size_t at = 0, n = 1; at < text.size(); at += n, n = n * 7 % 100003)
          ok = a.put(std::string_view(text).substr(at, n)) && ok;
        ok = a.finish() && ok;
      }
      const std::string at = "refuse " + std::to_string(refuse) + " cpus " + std::to_string(ncpus) +
                             " good " + std::to_string(good);
      EXPECT_EQ(ok, good > 3) << at;
      if (good > 3) {
        EXPECT_EQ(out.text, text) << at;
      } else {
        EXPECT_EQ(out.text, text.substr(0, out.text.size())) << at;
        EXPECT_LT(out.text.size(), text.size()) << at;
      }
    }
  }
}

}  // namespace
}  // namespace varnook
