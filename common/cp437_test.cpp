/*
 * Checks the translation between code page 437 and UTF-8 in both directions, over every byte from
 * 1 to 255 and on chosen texts. Byte 0 is left out of the sweeps because cp437 gives no byte for
 * NUL.
 */
#include "common/cp437.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace varnook {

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
    // Width counts characters, not bytes: "été" is five bytes of UTF-8 but three columns, one for
    // each byte of the record.
    EXPECT_EQ(width(utf8(c.bytes)), c.bytes.size()) << c.bytes;
  }
}

TEST(cp437, givesadistinctprintablecharacterforeverybyte) {
  std::set<std::string> seen;
  for (int b = 1; b < 256; ++b) {
    std::string u = utf8(std::string(1, static_cast<char>(b)));
    EXPECT_EQ(width(u), 1u) << b;
    // The cast matters where char is signed: the lead byte of a longer character would be negative
    // there and fail the comparison.
    EXPECT_TRUE(static_cast<unsigned char>(u[0]) >= 0x20 && u[0] != 0x7f) << b;
    EXPECT_TRUE(seen.insert(u).second) << "byte " << b << " shares its character";
  }
}

}  // namespace

namespace {

TEST(cp437, givesthebytesofthecharactersback) {
  for (int b = 1; b < 256; ++b) {
    std::string back, byte(1, static_cast<char>(b));
    EXPECT_EQ(cp437(utf8(byte), back), std::string::npos) << b;
    EXPECT_EQ(back, byte) << b;
  }
  struct {
    std::string text, want;
    // The offset is in bytes of UTF-8, so after "é" it is 2; what came before it is still
    // converted.
    std::size_t bad;  // where the first character with no byte is
  } cases[] = {
      {"Caf\u00e9 \u2550", "Caf\x82 \xcd", std::string::npos},
      {"tab\there\x7f", "tab\there\x7f", std::string::npos},  // controls as themselves
      {"ab\u20ac", "ab", 2},                                  // the euro sign
      {std::string("a\0b", 3), "a", 1},
      {"\u00e9\xe9", "\x82", 2},  // not UTF-8
  };
  for (const auto& c : cases) {
    std::string back;
    EXPECT_EQ(cp437(c.text, back), c.bad) << c.text;
    EXPECT_EQ(back, c.want) << c.text;
  }
}

}  // namespace

}  // namespace varnook
