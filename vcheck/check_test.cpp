#include "vcheck/check.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/kinds.h"

namespace varnook {

namespace {

using namespace std::string_literals;

struct checked {
  std::string report;  // every finding's line, then the summary's figures
  summary sum;
};

checked run(const kind& k, const std::string& text, std::size_t failat = memsource::npos) {
  memsource in(text, failat);
  checked c;
  c.sum = check(in, k, [&](const finding& f) { c.report += reportline("F", f); });
  return c;
}

const kind &cat = kinds[0], &pay = kinds[1], &shp = kinds[2];
const std::string shipper = "Post\n1\n2\n3\n4\n&\n";  // a whole shipper, with nothing to report

// Each row is a small control file that shows one finding, or shows that none is made.
TEST(check, findsbyline) {
  struct {
    const kind& k;
    std::string text, report;
  } cases[] = {
      // Errors: the shop loses data.
      {cat, "A\nB\n1\n2\nn\nn\nn\nn\nn\nn\nX\n&\n",
       "F:11: error: item begun at line 1 has more than 10 data lines: vcompile stops the run "
       "here, and this item and everything after it are not compiled; is an \"&\" line "
       "missing?\n"},
      {pay, "* x\nVisa\n1\nf\n1\n1\n9\n&\n",
       "F:7: error: item begun at line 2 has more than 5 data lines: vcompile stops the run "
       "here, and this item and everything after it are not compiled; is an \"&\" line "
       "missing?\n"},
      {shp, shipper + "Late\n1\n",
       "F:7: error: the last item, begun here, has no terminator line: it is not written; add a "
       "line \"&\" after it\n"},
      {shp, shipper + "ab\x1aLate\n&\n",
       "F:7: error: the last item, begun here, has no terminator line: it is not written; add a "
       "line \"&\" after it\n"
       "F:7: error: a Ctrl-Z (byte 26) ends the file here: the text after it is never read; "
       "remove it\n"},
      {shp, shipper + "\x1a" + shipper,
       "F:7: error: a Ctrl-Z (byte 26) ends the file here: the text after it is never read; "
       "remove it\n"},
      {shp, "Post\r1\r2\r3\r4\r&\r",
       "F:1:5: error: 6 carriage returns without a line feed: vcompile ends lines only at line "
       "feeds, so all the lines they end are read as this one line; save the file with LF or "
       "CR LF line ends\n"
       "F:1: error: the last item, begun here, has no terminator line: it is not written; add a "
       "line \"&\" after it\n"},
      // Warnings: numbers.
      {cat, "Yarn\nAlpaca\n8,50\n$5\n&\n",
       "F:3:2: warning: the number ends here and the rest is ignored: price is stored as 8; "
       "write a point, not a comma\n"
       "F:4:1: warning: not a number: weight is stored as 0\n"},
      {shp, "Post\nfive\n inf\n+nan\nINF\n&\n",
       "F:2:1: warning: not a number: pricea is stored as 0\n"
       "F:3:2: warning: INF and NAN are read only in upper case behind a sign: weighta is "
       "stored as 0; write +INF, -INF or +NAN\n"
       "F:4:2: warning: INF and NAN are read only in upper case behind a sign: priceb is stored "
       "as 0; write +INF, -INF or +NAN\n"
       "F:5:1: warning: INF and NAN are read only in upper case behind a sign: weightb is "
       "stored as 0; write +INF, -INF or +NAN\n"},
      {shp, "Post\n1e-50\n1e39\n-1e39\n+INF\n&\n",
       "F:2: warning: number too small for a 32-bit real: pricea is stored as 0\n"
       "F:3: warning: number too large for a 32-bit real: weighta is stored as +INF\n"
       "F:4: warning: number too large for a 32-bit real: priceb is stored as -INF\n"},
      {pay, "M\n70000\nf\n1\n1\n&\nM\n-40000\nf\n1\n1\n&\nM\n 12 \nf\n\n0\n&\n",
       "F:2: warning: clearbd 70000 does not fit 16 bits: stored as its low 16 bits, 4464\n"
       "F:8: warning: clearbd -40000 does not fit 16 bits: stored as its low 16 bits, 25536\n"},
      {pay, "M\n12x\nf\n1\n1\n&\n",
       "F:2:3: warning: the number ends here and the rest is ignored: clearbd is stored as 12\n"},
      // Warnings: texts and lines.
      {cat, "Yarn\n" + std::string(75, 'd') + "\n1\n1\n&\n",
       "F:2:61: warning: desc of 75 characters is longer than its 60: stored as \"" +
           std::string(60, 'd') + "\"\n"},
      {shp, "Post\n1\n2\n3\n4" + std::string(79, ' ') + "\n&\n",
       "F:5:80: warning: line of 80 characters: only its first 79 are read; weightb is stored as "
       "4\n"},
      {cat, "A\nB\n1\n1\n&\n\nYarn\nAlpaca\n8.50\n0.13\n&\n",
       "F:6: warning: blank line opens an item: it is stored as its catagory, and every later "
       "line of the item moves one field down; remove it\n"
       "F:8:1: warning: not a number: price is stored as 0\n"},
      {shp, shipper + "\n \n\n", ""},      // blank lines at the end lose nothing
      {shp, shipper + "\n* a\rb\nPost\n",  // what a blank item holds back comes when it is known
       "F:8:4: warning: carriage return without a line feed: vcompile drops it and reads what "
       "stands on both sides of it as one line\n"
       "F:7: warning: blank line opens an item: it is stored as its method, and every later line "
       "of the item moves one field down; remove it\n"
       "F:9:1: warning: not a number: pricea is stored as 0\n"
       "F:7: error: the last item, begun here, has no terminator line: it is not written; add a "
       "line \"&\" after it\n"},
      {shp, shipper + "\n* a\rb\n",
       "F:8:4: warning: carriage return without a line feed: vcompile drops it and reads what "
       "stands on both sides of it as one line\n"},
      {pay, "Cash\n0\n\n0\n0\n&\n", ""},     // an empty line inside an item is fine
      {shp, "Post\n1\n2\n3\n4\n&\x1a", ""},  // a Ctrl-Z that ends the file is fine
      {shp, shipper + "  &\n\t;x\n1\n1\n1\n&\n",
       "F:7:3: warning: a space before \"&\" makes this a data line, stored as method: \"  &\"; "
       "remove the space\n"
       "F:8:2: warning: a space before \";\" makes this a data line, stored as pricea: 0; remove "
       "the space\n"},
      {pay, "Visa\n1\nfmt\n100\n2\n&\nCash\n1\n&\n",
       "F:9: warning: item has only 2 data lines, so it carries the previous item's cardfmt "
       "\"fmt\", creditlimit 100, cardfee 2; give each a line of its own\n"},
      {cat, "A\nB\n1\n2\nnote\n&\nC\nD\n3\n&\n",  // notes are cleared between items
       "F:10: warning: item has only 3 data lines, so it carries the previous item's weight 2; "
       "give each a line of its own\n"},
      {shp, "Po\0st\n1\r2\n3\n4\n&\n"s,
       "F:1:3: warning: NUL byte: the line's text ends here and the rest is dropped; method is "
       "\"Po\"\n"
       "F:2:2: warning: carriage return without a line feed: vcompile drops it and reads what "
       "stands on both sides of it as one line; pricea is 12\n"},
      {shp, "Caf\xc3\xa9 Post\n1\n2\n3\n4\n&\n",
       "F:1:4: warning: text in UTF-8: the shop shows code page 437, so it reads \"Caf├⌐ "
       "Post\"; save the file in code page 437\n"},
      {shp, "Caf\x82 Post\n1\n2\n3\n4\n&\n", ""},  // code page 437 already
  };
  for (const auto& c : cases) EXPECT_EQ(run(c.k, c.text).report, c.report) << c.text;
}

TEST(check, sumsupeachfile) {
  checked c = run(cat, "A\nB\n1.5\n2\n&\nC\nD\n3,5\n4\n&\nE\n");
  EXPECT_EQ(c.sum.items, 2u);
  EXPECT_EQ(c.sum.errors, 1u);
  EXPECT_EQ(c.sum.warnings, 1u);
  EXPECT_FALSE(c.sum.readerr);
  EXPECT_EQ(summaryline("F", c.sum), "F: 2 items, 1 error, 1 warning\n");
  c = run(cat, shipper + shipper, 15);
  EXPECT_TRUE(c.sum.readerr);
  EXPECT_EQ(summaryline("F", c.sum), "F: 1 item, 1 error, 0 warnings\n");  // read before it failed
}

}  // namespace

}  // namespace varnook
