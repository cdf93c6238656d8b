#include "vdump/csv.h"

#include <gtest/gtest.h>

#include <bit>
#include <limits>
#include <string>
#include <vector>

#include "tests/support/image.h"
#include "vdump/cells.h"

namespace varnook {

namespace {

TEST(realcell, spellseveryclassofreal) {
  struct {
    std::uint32_t bits;
    const char* want;
  } cases[] = {
      {std::bit_cast<std::uint32_t>(0.35f), "0.35"},
      {0x80000000u, "-0"},
      {0x00000001u, "1e-45"},
      {0x7F7FFFFFu, "3.4028235e+38"},
      {0x7F800000u, "inf"},
      {0xFF800000u, "-inf"},
      {0x7FC00000u, "nan"},
      {0xFFC00000u, "-nan"},
      {0x7FA00001u, "nan(0x7FA00001)"},
      {0xFFC00001u, "nan(0xFFC00001)"},
  };
  for (const auto& c : cases) EXPECT_EQ(realcell(c.bits), c.want) << std::hex << c.bits;
}

TEST(csv, quotesonlywhatneedsit) {
  const float inf = std::numeric_limits<float>::infinity();
  std::string bytes = item(1, "Caf\x82", "Skein, \"big\"", 6.95f, -0.0f, {"", "a;b"}).b +
                      item(-32768, "", "\x01\xff", inf, std::bit_cast<float>(0xFFC00000u)).b;
  EXPECT_EQ(csv(kinds[0], bytes),
            "itemnr,catagory,desc,price,weight,note0,note1,note2,note3,note4,note5\r\n"
            "1,Caf\u00e9,\"Skein, \"\"big\"\"\",6.95,-0,,a;b,,,,\r\n"
            "-32768,,\u263a\u00a0,inf,-nan,,,,,,\r\n");
  EXPECT_EQ(csv(kinds[1], payrec("Visa", -1, "", 1e20f, std::bit_cast<float>(0x7F800001u)).b),
            "paymethod,clearbd,cardfmt,creditlimit,cardfee\r\n"
            "Visa,-1,,1e+20,nan(0x7F800001)\r\n");
  EXPECT_EQ(csv(kinds[2], shiprec("Post", 1, 2, 3, 4).b + "cut"),
            "method,pricea,weighta,priceb,weightb\r\nPost,1,2,3,4\r\n");
}

TEST(readcsv, splitsrowsandcells) {
  using rows = std::vector<std::vector<std::string>>;
  struct {
    std::string text;
    rows want;
  } cases[] = {
      {"", {}},
      {"a,b\r\nc,d\r\n", {{"a", "b"}, {"c", "d"}}},
      {"a,b\nc,d", {{"a", "b"}, {"c", "d"}}},
      {"a,\n,\n\n", {{"a", ""}, {"", ""}, {""}}},
      {"a,", {{"a", ""}}},
      {"\"x,\"\"y\"\"\r\nz\",\"\"\r\n", {{"x,\"y\"\r\nz", ""}}},
      {"5\" nails, a\rb \n", {{"5\" nails", " a\rb "}}},
  };
  for (const auto& c : cases) {
    sheet s = readcsv(c.text);
    EXPECT_FALSE(s.bad) << c.text;
    EXPECT_EQ(s.rows, c.want) << c.text;
  }
  struct {
    std::string text;
    std::size_t row, column;
  } bad[] = {{"a,b\nc,\"d", 2, 2}, {"a,\"b\"c\n", 1, 2}, {"\"a\" ,b", 1, 1}};
  for (const auto& c : bad) {
    sheet s = readcsv(c.text);
    ASSERT_TRUE(s.bad) << c.text;
    EXPECT_EQ(s.bad->row, c.row) << c.text;
    EXPECT_EQ(s.bad->column, c.column) << c.text;
  }
}

}  // namespace

}  // namespace varnook
