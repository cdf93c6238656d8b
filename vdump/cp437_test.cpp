/*
 * Checks the conversion of bytes to UTF-8 on sample strings, then over the byte values 1 to 255.
 */
#include "cp437.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace {

TEST(cp437, showsbytesasthescreendoes) {
  struct {
    std::string bytes, want;
  } cases[] = {
      {"Plain ASCII ~", "Plain ASCII ~"},
      {"\x82t\x82", "été"},
      {"\x9c\x9e", "£₧"},
      {"\xc9\xcd\xbb", "╔═╗"},
      {"\xe0\xe1\xec", "αß∞"},
      {"\xff", "\u00a0"},
      {"\x01\x0d\x1a\x1b\x7f", "☺♪→←⌂"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(utf8(c.bytes), c.want) << c.bytes;
    // The three bytes of the second case become five in UTF-8, yet must still measure three wide.
    EXPECT_EQ(width(utf8(c.bytes)), c.bytes.size()) << c.bytes;
  }
}

TEST(cp437, givesadistinctprintablecharacterforeverybyte) {
  std::set<std::string> seen;
  for (int b = 1; b < 256; ++b) {
    std::string u = utf8(std::string(1, static_cast<char>(b)));
    EXPECT_EQ(width(u), 1u) << b;
    // The first byte is enough to rule out ASCII control characters, as these are encoded in a
    // single byte.
    EXPECT_TRUE(static_cast<unsigned char>(u[0]) >= 0x20 && u[0] != 0x7f) << b;
    EXPECT_TRUE(seen.insert(u).second) << "byte " << b << " shares its character";
  }
}

}  // namespace
