/*
 * Runs textbuf against a sink that records each write, checking that text put in by room() and
 * done() or by put() arrives whole, in order and in large writes, and that a failed write is
 * reported.
 */
#include "common/textsink.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace varnook {

namespace {

// The writes given to it, failing from the failat-th on.
struct writes final : textsink {
  bool put(std::string_view s) override {
    all.emplace_back(s);
    // The text is kept even when the write fails: with failat 1 the first is stored, then 1 < 1
    // gives false.
    return all.size() < failat;
  }
  std::vector<std::string> all;
  std::size_t failat = 1000;
};

std::string joined(const std::vector<std::string>& all) {
  std::string s;
  for (const std::string& w : all) s += w;
  return s;
}

TEST(textbuf, givesthetextinlargewrites) {
  writes out;
  textbuf buf(out, 100);
  std::string want;
  for (int i = 0; i < 5000; ++i) {
    // At most 94 characters (4998 and 90 dashes), within the 100 given to buf, as the copy below
    // checks no bound.
    const std::string piece = std::to_string(i) + (i % 7 ? " piece\n" : std::string(90, '-'));
    char* p = buf.room();
    for (char c : piece) *p++ = c;
    ASSERT_TRUE(buf.done(p));
    want += piece;
    if (i == 2500) {
      const std::string big(3 * textbuf::large, 'b');  // larger than the buffer
      ASSERT_TRUE(buf.put(big));
      want += big;
    }
  }
  ASSERT_TRUE(buf.flush());
  EXPECT_EQ(joined(out.all), want);
  ASSERT_GT(out.all.size(), 2u);
  // The last write is left out, since flush() gives whatever remains, however short.
  for (std::size_t i = 0; i + 1 < out.all.size(); ++i) EXPECT_GE(out.all[i].size(), textbuf::large);
}

TEST(textbuf, tellsawritethatfailed) {
  writes out;
  out.failat = 1;
  textbuf buf(out, 10);
  EXPECT_TRUE(buf.put("held"));  // not yet written
  EXPECT_FALSE(buf.flush());
  EXPECT_FALSE(buf.put(std::string(2 * textbuf::large, 'x')));
  EXPECT_EQ(out.all.front(), "held");
}

}  // namespace

}  // namespace varnook
