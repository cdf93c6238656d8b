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

// Eight bytes at a time where they are plain: every kind of byte at every place of a word, and
// texts that end inside one, give what each byte gives on its own, with the marks put where the
// form puts them.
TEST(cp437, writesrunsasbytebybyte) {
  const std::string kinds = std::string("a~ \"\\,;\x7f\x1f\x01\x80\xff", 13) + '\0';
  const marks forms[] = {{}, {'"', ',', '"', 0}, {'"', '\\', '\\', '\\'}};
  for (const marks& m : forms) {
    for (std::size_t size = 0; size <= 19; ++size) {
      for (std::size_t at = 0; at < size; ++at) {
        for (char odd : kinds) {
          std::string bytes(size, 'x'), want;
          bytes[at] = odd;
          if (at + 9 < size) bytes[at + 9] = '"';  // a second in the next word
          bool wantmarked = false;
          for (char b : bytes) {
            const bool ismarked = b != 0 && (b == m.a || b == m.b);
            wantmarked |= ismarked;
            const char before = !ismarked ? 0 : b == m.a ? m.beforea : m.beforeb;
            if (before) want += before;
            want += utf8(std::string(1, b));
          }
          std::string got(utf8most * size, '?');
          bool marked = false;
          got.resize(static_cast<std::size_t>(pututf8(got.data(), bytes, m, marked) - got.data()));
          ASSERT_EQ(got, want) << size << " " << at << " " << int(odd) << " " << m.a;
          ASSERT_EQ(marked, wantmarked) << size << " " << at << " " << int(odd) << " " << m.a;
        }
      }
    }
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
