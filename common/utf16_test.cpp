#include "common/utf16.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace varnook {
namespace {

using namespace std::string_literals;

// Each case: little-endian units, and the code points (-1 for a unit that starts none) they
// read as; the same bytes swapped read the same as big-endian.
TEST(utf16, decodespairsandrefusesloneunits) {
  struct {
    std::string le;
    std::vector<long> want;
  } cases[] = {
      {"A\0\xE9\0\xAC\x20"s, {'A', 0xE9, 0x20AC}},
      {"\x3D\xD8\x00\xDE"s, {0x1F600}},  // a surrogate pair
      {"\x00\xDCx\0"s, {-1, 'x'}},       // a low surrogate alone
      {"\x3D\xD8x\0"s, {-1, 'x'}},       // a high one without its pair
      {"x\0y"s, {'x', -1}},              // a last byte alone
  };
  for (const auto& c : cases) {
    std::string be = c.le;
    for (std::size_t i = 0; i + 1 < be.size(); i += 2) std::swap(be[i], be[i + 1]);
    for (bool le : {true, false}) {
      const std::string& s = le ? c.le : be;
      std::vector<long> got;
      for (std::size_t at = 0; at < s.size();) got.push_back(decode16(s, at, le));
      EXPECT_EQ(got, c.want) << testing::PrintToString(s) << (le ? " le" : " be");
    }
  }
}

}  // namespace
}  // namespace varnook
