#include "vdump/table.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>

#include "core/bitcast.h"
#include "tests/support/dumped.h"
#include "tests/support/image.h"

namespace varnook {

namespace {

// é takes two bytes in UTF-8 but one column, so padding by bytes would shift desc. The empty note0
// keeps its place before n, while blanks at the end of a line are dropped.
TEST(table, linesupcolumnsofcodepage437text) {
  std::string bytes = item(1, "Caf\x82", "Box \xc4\xc4\xb4 \x01", 12.5f, -0.0f, {"", "n"}).b +
                      item(2, "Tools", "Swift", 45, 1.8f).b;
  EXPECT_EQ(
      table(kinds[0], bytes),
      "#  itemnr  catagory  desc       price  weight  note0  note1  note2  note3  note4  note5\n"
      "1       1  Café      Box ──┤ ☺   12.5      -0         n\n"
      "2       2  Tools     Swift         45     1.8\n");
}

// NAN(0x7FA00001), 15 characters, widens priceb beyond its heading.
TEST(table, namesshipperfieldsandshowsodddreals) {
  const float inf = std::numeric_limits<float>::infinity();
  std::string bytes =
      shiprec("Post", 1, 2, 3, 4).b +
      shiprec("Odd", -inf, bitcast<float>(0x7FC00000u), bitcast<float>(0x7FA00001u), 1e-45f).b;
  EXPECT_EQ(table(kinds[2], bytes),
            "#  method  pricea  weighta           priceb  weightb\n"
            "1  Post         1        2                3        4\n"
            "2  Odd       -INF     +NAN  NAN(0x7FA00001)    1e-45\n");
}

TEST(table, anemptyfilehasitsheadingonly) {
  EXPECT_EQ(table(kinds[1], ""), "#  paymethod  clearbd  cardfmt  creditlimit  cardfee\n");
}

// The columns are as wide as the widest cell of any record, however it comes: after narrower
// ones, a real too large or small to be told at a glance, bytes after a text's NUL that are no
// part of it.
TEST(table, widenseachcolumntoitswidestcell) {
  const std::string bytes =
      shiprec(std::string("Post\0", 5) + std::string(30, 'x'), 1, 2, 3, 4).b +
      shiprec("Express courier, the next day", 1391.23f, 0.25f, -1234.5f, 3.4028235e38f).b +
      shiprec("A", 123456.79f, 1.5e-7f, -0.001f, 1).b;
  EXPECT_EQ(table(kinds[2], bytes),
            "#  method                            pricea  weighta   priceb        weightb\n"
            "1  Post                                   1        2        3              4\n"
            "2  Express courier, the next day    1391.23     0.25  -1234.5  3.4028235e+38\n"
            "3  A                              123456.79  1.5e-07   -0.001              1\n");
}

}  // namespace

}  // namespace varnook
