// The strict reader that the fuzzers check vdump's JSON and tables with: it must refuse what
// is not JSON or not UTF-8, or their checks could not fail.
#include "tests/support/strictjson.h"

#include <gtest/gtest.h>

#include <string>

namespace varnook {

namespace {

// Each refused text breaks one rule of the reader; the 100 nested brackets are well-formed JSON,
// refused because read stops past depth 64.
TEST(strict, readsjsonandrefuseswhatisnot) {
  struct {
    std::string text;
    bool ok;
  } cases[] = {
      {R"( {"a": [1, -0.5e+3, "x\u00e9\ud83d\ude00", true, null], "b": {}} )", true},
      {"[]", true},
      {"\"caf\xC3\xA9\"", true},
      {"[1,]", false},
      {"{\"a\":1,}", false},
      {"[01]", false},
      {"[1.]", false},
      {"[.5]", false},
      {"[+1]", false},
      {"[1e]", false},
      {"[\"\\ud800\"]", false},
      {"[\"\\udc00\"]", false},
      {"[\"\\x41\"]", false},
      {"[\"a\nb\"]", false},
      {"[\"caf\xE9\"]", false},
      {"{a: 1}", false},
      {"[nan]", false},
      {"[1] [2]", false},
      {"[\"open]", false},
      {"", false},
      {std::string(100, '[') + std::string(100, ']'), false},
  };
  for (const auto& c : cases) EXPECT_EQ(strict::json(c.text).has_value(), c.ok) << c.text;
  auto v = strict::json(R"({"a": [1, "x\u00e9\ud83d\ude00"]})");
  // The lines below dereference both the optional and the member pointer, so a failure has to end
  // the test here.
  ASSERT_TRUE(v && v->get("a"));
  ASSERT_EQ(v->get("a")->items.size(), 2u);
  EXPECT_EQ(v->get("a")->items[0].text, "1");
  // The surrogate pair joins as 0x10000 + (0x3D << 10) + 0x200 = 0x1F600, which put writes as four
  // bytes.
  EXPECT_EQ(v->get("a")->items[1].text, "x\xC3\xA9\xF0\x9F\x98\x80");
}

// The cases sit on the edges of the ranges: F4 8F BF BF is U+10FFFF and passes, F4 90 80 80 would
// be 0x110000, E0 9F BF is 0x7FF in three bytes, and ED A0 80 is the surrogate 0xD800.
TEST(strict, utf8) {
  struct {
    std::string text;
    bool ok;
  } cases[] = {
      {"plain \xE2\x98\xBA \xF4\x8F\xBF\xBF", true},
      {"\xC3", false},
      {"\xC0\x80", false},
      {"\xE0\x9F\xBF", false},
      {"\xED\xA0\x80", false},
      {"\xF4\x90\x80\x80", false},
      {"\xF8\x88\x80\x80\x80", false},
      {"\x80", false},
  };
  for (const auto& c : cases) EXPECT_EQ(strict::utf8(c.text), c.ok) << c.text;
}

}  // namespace

}  // namespace varnook
