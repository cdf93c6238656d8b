#include "common/utf8.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace varnook {

namespace {

// Each case: text, and the code points (-1 for a byte that starts no character) it reads as.
TEST(utf8, decodeswellformedsequencesonly) {
  struct {
    std::string text;
    std::vector<long> want;
  } cases[] = {
      {"a\x7f", {'a', 0x7F}},
      {"\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80", {0xE9, 0x20AC, 0x1F600}},
      {"\xC2\x80\xDF\xBF\xEF\xBF\xBF\xF4\x8F\xBF\xBF", {0x80, 0x7FF, 0xFFFF, 0x10FFFF}},
      {"\xC0\x80\xC1\xBF", {-1, -1, -1, -1}},  // overlong forms
      {"\xE0\x80\x80", {-1, -1, -1}},          // overlong in three bytes
      {"\xED\xA0\x80x", {-1, -1, -1, 'x'}},    // a surrogate
      {"\xF4\x90\x80\x80", {-1, -1, -1, -1}},  // past U+10FFFF
      {"\xF5\xFF", {-1, -1}},                  // bytes that start nothing
      {"\x80z", {-1, 'z'}},                    // a stray continuation
      {"\xE2\x82", {-1, -1}},                  // cut short at the end
      {"\xE2\x82x", {-1, -1, 'x'}},            // cut short by another character
  };
  for (const auto& c : cases) {
    std::vector<long> got;
    for (std::size_t at = 0; at < c.text.size();) got.push_back(decode(c.text, at));
    EXPECT_EQ(got, c.want) << c.text;
  }
}

}  // namespace

}  // namespace varnook
