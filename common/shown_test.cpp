#include "common/shown.h"

#include <gtest/gtest.h>

#include <string>

namespace varnook {

namespace {

TEST(shown, escapeswhatcouldmoveaterminalandcutslongtext) {
  struct {
    std::string text, want;
  } cases[] = {
      {"Parcel post, 3.50", "Parcel post, 3.50"},
      {"Caf\u00e9 \u2500", "Caf\u00e9 \u2500"},
      {"\x1B]0;owned\x07\x1B[2J", "\\x1B]0;owned\\x07\\x1B[2J"},
      {"a\tb\r\n\x7F", "a\\x09b\\x0D\\x0A\\x7F"},
      {"\xC2\x9B"
       "31m",
       "\\xC2\\x9B31m"},        // the one-character CSI of some terminals
      {"Caf\xE9", "Caf\\xE9"},  // not UTF-8
      {"C:\\shop", "C:\\\\shop"},
      {std::string(40, 'x'), std::string(40, 'x')},
      {std::string(41, 'x'), std::string(40, 'x') + "..."},
      {std::string(1 << 20, '\x1B'),
       [] {
         // The limit counts characters read, not written: 40 escape bytes make 160 characters of
         // output, then the dots.
         std::string s;
         for (int i = 0; i < 40; ++i) s += "\\x1B";
         return s + "...";
       }()},
  };
  for (const auto& c : cases) EXPECT_EQ(shown(c.text), c.want) << c.text.substr(0, 50);
  // Each of these characters is two bytes, so a limit counted in bytes would stop after the first.
  EXPECT_EQ(shown("\u00e9\u00e9\u00e9", 2), "\u00e9\u00e9...");
}

// A file name is escaped the same way, and shown whole however long it is.
TEST(shown, namesareescapedandnevercut) {
  EXPECT_EQ(shownname("x\x1B]0;PWNED\x07\x1B[2J.CTL"), "x\\x1B]0;PWNED\\x07\\x1B[2J.CTL");
  EXPECT_EQ(shownname("C:\\shop\\a\x7F"), "C:\\\\shop\\\\a\\x7F");
  const std::string longname(300, 'n');
  EXPECT_EQ(shownname(longname), longname);
}

}  // namespace

}  // namespace varnook
