/*
 * Checks how reals are spelt, how csv writes whole records, and how rows splits such text into
 * cells. splitrows drives a reader to its end for the table tests, gathering the rows, the
 * separator and where it failed, while the last test calls next itself to see each result.
 * stepsource supplies the text and can give it in small steps or fail part way.
 */
#include "vdump/csv.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "core/bitcast.h"
#include "core/bytes.h"
#include "core/names.h"
#include "tests/support/dumped.h"
#include "tests/support/image.h"
#include "tests/support/stepsource.h"
#include "vdump/cells.h"
#include "vdump/rows.h"

namespace varnook {

namespace {

TEST(realcell, spellseveryclassofreal) {
  // The cases sit at the edges: the smallest subnormal, the largest finite value, both infinities,
  // both plain quiet NaNs, and two NaNs whose low bit is set and which so must show all 32 bits.
  struct {
    std::uint32_t bits;
    const char* want;
  } cases[] = {
      {bitcast<std::uint32_t>(0.35f), "0.35"},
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
  // The semicolon in a note stays unquoted, as the separator here is a comma, and -0.0f keeps its
  // sign. The code page 437 bytes 0x82, 0x01 and 0xFF come out as é, ☺ and a no-break space.
  std::string bytes = item(1, "Caf\x82", "Skein, \"big\"", 6.95f, -0.0f, {"", "a;b"}).b +
                      item(-32768, "", "\x01\xff", inf, bitcast<float>(0xFFC00000u)).b;
  EXPECT_EQ(csv(kinds[0], bytes),
            "itemnr,catagory,desc,price,weight,note0,note1,note2,note3,note4,note5\r\n"
            "1,Caf\u00e9,\"Skein, \"\"big\"\"\",6.95,-0,,a;b,,,,\r\n"
            "-32768,,\u263a\u00a0,inf,-nan,,,,,,\r\n");
  EXPECT_EQ(csv(kinds[1], payrec("Visa", -1, "", 1e20f, bitcast<float>(0x7F800001u)).b),
            "paymethod,clearbd,cardfmt,creditlimit,cardfee\r\n"
            "Visa,-1,,1e+20,nan(0x7F800001)\r\n");
  // The three bytes of "cut" are less than a record and give no row.
  EXPECT_EQ(csv(kinds[2], shiprec("Post", 1, 2, 3, 4).b + "cut"),
            "method,pricea,weighta,priceb,weightb\r\nPost,1,2,3,4\r\n");
}

// Every row of a text, or where the first bad one is, as "row R, column C".
struct split {
  std::vector<std::vector<std::string>> all;
  // Empty when the text was read to its end.
  std::string bad;
  char sep = 0;
};
split splitrows(const std::string& text, std::size_t step = stepsource::npos) {
  stepsource in(text, stepsource::npos, step);
  rows r(in);
  split s;
  std::vector<std::string> cells;
  cellat why;
  rows::got got;
  while ((got = r.next(cells, why)) == rows::row) s.all.push_back(cells);
  if (got == rows::bad)
    s.bad = "row " + std::to_string(why.row) + ", column " + std::to_string(why.column) + ": " +
            why.why;
  s.sep = r.sep();
  return s;
}

TEST(rows, splitsrowsandcells) {
  using table = std::vector<std::vector<std::string>>;
  struct {
    std::string text;
    table want;
    char sep;
  } cases[] = {
      {"", {}, ','},
      {"a,b\r\nc,d\r\n", {{"a", "b"}, {"c", "d"}}, ','},
      {"a,b\nc,d", {{"a", "b"}, {"c", "d"}}, ','},
      {"a,\n,\n\n", {{"a", ""}, {"", ""}, {""}}, ','},
      {"a,", {{"a", ""}}, ','},
      {"\"x,\"\"y\"\"\r\nz\",\"\"\r\n", {{"x,\"y\"\r\nz", ""}}, ','},
      {"x,y\n5\" nails, a\rb \n", {{"x", "y"}, {"5\" nails", " a\rb "}}, ','},
      // The separator told from the first row, outside quotes; the most frequent one wins.
      {"a;b;\"c,d\"\r\n1,5;2;3\r\n", {{"a", "b", "c,d"}, {"1,5", "2", "3"}}, ';'},
      {"a\tb\tc\n1,5\t2;3\tx", {{"a", "b", "c"}, {"1,5", "2;3", "x"}}, '\t'},
      {"\"a;b;c\",d\n", {{"a;b;c", "d"}}, ','},
      {"name\n", {{"name"}}, ','},
  };
  // Steps of one byte put a read boundary everywhere, such as between CR and LF or between two
  // doubled quotes, and must change nothing.
  for (const auto& c : cases)
    for (std::size_t step : {stepsource::npos, std::size_t{1}}) {
      split s = splitrows(c.text, step);
      EXPECT_EQ(s.bad, "") << c.text;
      EXPECT_EQ(s.all, c.want) << c.text;
      EXPECT_EQ(s.sep, c.sep) << c.text;
    }
  // want is only the start of the message. Column 65538 follows from rows::longest, so a change of
  // that constant changes this text.
  struct {
    std::string text, want;
  } bad[] = {
      {"a,b\nc,\"d", "row 2, column 2: its quote is never closed"},
      {"a,\"b\"c\n", "row 1, column 2: its closing quote is followed by more"},
      {"\"a\" ,b", "row 1, column 1: its closing quote"},
      // A file that never ends, or one that is no sheet, is refused at the length of a row.
      {"a,b\n" + std::string(rows::longest + 1, 'x'), "row 2, column 1: the row is longer than"},
      {"a\n\"" + std::string(rows::longest + 1, 'x'), "row 2, column 1: the row is longer than"},
      {"a\n" + std::string(rows::longest + 1, ','), "row 2, column 65538: the row is longer"},
      // The line ends of old Macs, told in the header row rather than as one endless row.
      {"a,b\rc,d\r", "row 1, column 2: a carriage return alone ends a line here"},
  };
  for (const auto& c : bad) {
    split s = splitrows(c.text);
    EXPECT_EQ(s.bad.substr(0, c.want.size()), c.want) << c.text.substr(0, 20);
  }
}

TEST(rows, readerrorisnotanend) {
  // Reading fails at byte 6, after c and its comma. The whole first row is still given, but the
  // cut second one must not pass for a row.
  stepsource in("a,b\nc,d\n", 6);
  rows r(in);
  std::vector<std::string> cells;
  cellat why;
  EXPECT_EQ(r.next(cells, why), rows::row);
  EXPECT_EQ(r.next(cells, why), rows::bad);
  EXPECT_EQ(why.why.substr(0, 14), "can't read it:");
  // Inside a quoted cell too: the quote is closed in what could not be read.
  stepsource quoted("a,b\n\"c,d\"\n", 6);
  // Here the six bytes end just after the opening quote and c, so a reader that took the failure
  // for an end would blame an unclosed quote instead.
  rows q(quoted);
  EXPECT_EQ(q.next(cells, why), rows::row);
  EXPECT_EQ(q.next(cells, why), rows::bad);
  EXPECT_EQ(why.row, 2u);
  EXPECT_EQ(why.why.substr(0, 14), "can't read it:") << why.why;
}

}  // namespace

}  // namespace varnook
