/*
 * Feeds small control files held in memory to check and compares the full text of what it reports
 * with the text each row expects. Rows go through expect, which calls run for each; run joins the
 * findings into one string by reportline, in the order check gives them, which need not be the
 * order of lines. Tests that need the counts, a failing source or a finding for each line call run
 * or check directly and read the summary too. Each check builds its own checker, so no row depends
 * on the one before it. Expected line numbers follow from the row's text, so a line added there
 * shifts them.
 */
#include "vcheck/check.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/kinds.h"
#include "tests/support/stepsource.h"

namespace varnook {

namespace {

using namespace std::string_literals;

// The two members are filled at different times: report grows while check runs, one line for each
// finding, and sum is set when it returns. An empty report therefore means that no finding was
// given. It does not mean that errors is 0, since check adds one for a source that fails without
// giving a finding for it.
struct checked {
  std::string report;  // every finding's line, then the summary's figures
  summary sum;
};

// Checks text as kind k and gathers what is found. failat is the number of bytes after which the
// source fails, and its default npos lets it be read to the end. every comes last, so a call that
// sets it must pass failat too.
checked run(const kind& k, const std::string& text, std::size_t failat = stepsource::npos,
            bool every = false) {
  stepsource in(text, failat);
  checked c;
  // The callback writes to c while check is still running, and the summary is assigned only once
  // the last finding is in the report. Findings are appended as they arrive: one held back for a
  // blank line, or waiting behind a cause on many lines, lands later in the string, and that order
  // is part of what the tests compare.
  c.sum = check(
      in, k, [&](const finding& f) { c.report += reportline("F", f); }, every);
  return c;
}

// These refer into the table of kinds by position, so the order of that table matters here. An
// item of cat has 10 slots: category, description, price, weight and then notes. A record of pay
// or shp has 5, all of them needed, so one stray line makes a whole record over-long where a short
// item of cat still has room.
const kind &cat = kinds[0], &pay = kinds[1], &shp = kinds[2];
const std::string shipper = "Post\n1\n2\n3\n4\n&\n";  // a whole shipper, with nothing to report
const std::string yarn = "Yarn\nMerino\n6.95\n0.25\n&\n";  // a whole item, likewise

// text can hold NUL bytes, but a plain literal handed to a std::string ends at its first NUL, so a
// row whose NULs must be read needs the s suffix, as the one with "Po\0st" has. An empty report is
// an expectation too: the text must pass without a finding, which guards against rules that fire
// too readily.
struct row {
  const kind& k;
  std::string text, report;
};

// The whole report is compared, so a finding too many, too few, in another place or in other words
// fails its row. EXPECT_EQ lets the loop go on after a failure, so one run shows each row that
// fails, with its text. The summary is not looked at here.
void expect(const std::vector<row>& rows) {
  for (const auto& c : rows) EXPECT_EQ(run(c.k, c.text).report, c.report) << c.text;
}

// Each row is a small control file that shows one finding, or shows that none is made.
TEST(check, findsbyline) {
  expect({
      // Errors: the shop loses data.
      {cat, "A\nB\n1\n2\nn\nn\nn\nn\nn\nn\nX\n&\n",
       "F:11: error: item begun at line 1 has more than 10 data lines: vcompile stops the run "
       "here, and this item and everything after it are not compiled (vcheck reads on); is an "
       "\"&\" line missing?\n"},
      {pay, "* x\nVisa\n1\nf\n1\n1\n9\n&\n",
       "F:7: error: record begun at line 2 has more than 5 data lines: vcompile stops the run "
       "here, and this record and everything after it are not compiled (vcheck reads on); is an "
       "\"&\" line missing?\n"},
      {shp, shipper + "Late\n1\n",
       "F:7: error: the last record, begun here, has no terminator line: it is not written; add "
       "a line \"&\" after it\n"},
      {shp, shipper + "ab\x1aLate\n&\n",
       "F:7: error: the last record, begun here, has no terminator line: it is not written; add "
       "a line \"&\" after it\n"
       "F:7: error: a Ctrl-Z (byte 26) ends the file here: the text after it is never read; "
       "remove it\n"},
      {shp, shipper + "\x1a" + shipper,
       "F:7: error: a Ctrl-Z (byte 26) ends the file here: the text after it is never read; "
       "remove it\n"},
      {shp, "Post\r1\r2\r3\r4\r&\r",
       "F:1:5: error: 6 carriage returns without a line feed: vcompile ends lines only at line "
       "feeds, so all the lines they end are read as this one line; save the file with LF or "
       "CR LF line ends, or let vcheck --fix end them\n"
       "F:1: error: the last record, begun here, has no terminator line: it is not written; add "
       "a line \"&\" after it\n"},
      // Warnings: numbers.
      {cat, "Yarn\nAlpaca\n8,50\n$5\n&\n",
       "F:3:2: warning: the number ends here and the rest is ignored: price is stored as 8; "
       "write 8.50\n"
       "F:4:1: warning: not a number: weight is stored as 0; write 5; the currency is not "
       "stored\n"},
      {shp, "Post\nfive\n inf\n+nan\nINF\n&\n",
       "F:2:1: warning: not a number: first price (pricea) is stored as 0\n"
       "F:3:2: warning: INF and NAN are read only in upper case behind a sign: first weight "
       "(weighta) is "
       "stored as 0; write +INF, -INF or +NAN\n"
       "F:4:2: warning: INF and NAN are read only in upper case behind a sign: second price "
       "(priceb) is stored "
       "as 0; write +INF, -INF or +NAN\n"
       "F:5:1: warning: INF and NAN are read only in upper case behind a sign: second weight "
       "(weightb) is "
       "stored as 0; write +INF, -INF or +NAN\n"},
      {shp, "Post\n1e-50\n1e39\n-1e39\n+INF\n&\n",
       "F:2: warning: number too small for a 32-bit real: first price (pricea) is stored as 0\n"
       "F:3: warning: number too large for a 32-bit real: first weight (weighta) is stored as "
       "+INF\n"
       "F:4: warning: number too large for a 32-bit real: second price (priceb) is stored as "
       "-INF\n"},
      {pay, "M\n70000\nf\n1\n1\n&\nM\n-40000\nf\n1\n1\n&\nM\n 12 \nf\n1\n0\n&\n",
       "F:2: warning: clearbd 70000 does not fit 16 bits: stored as its low 16 bits, 4464\n"
       "F:8: warning: clearbd -40000 does not fit 16 bits: stored as its low 16 bits, 25536\n"},
      {pay, "M\n12x\nf\n1\n1\n&\n",
       "F:2:3: warning: the number ends here and the rest is ignored: clearbd is stored as 12\n"},
      // Warnings: texts and lines. A text exactly as long as its field loses nothing.
      {cat, std::string(20, 'c') + "\n" + std::string(60, 'd') + "\n1\n1\n&\n", ""},
      {cat, "Yarn\n" + std::string(75, 'd') + "\n1\n1\n&\n",
       "F:2:61: warning: description (desc) of 75 characters is longer than its 60: stored as \"" +
           std::string(60, 'd') + "\"\n"},
      {shp, "Post\n1\n2\n3\n4" + std::string(79, ' ') + "\n&\n",
       "F:5:80: warning: line of 80 characters: only its first 79 are read; second weight "
       "(weightb) is stored as "
       "4\n"},
      {cat, "A\nB\n1\n1\n&\n\nYarn\nAlpaca\n8.50\n0.13\n&\n",
       "F:6: warning: blank line opens an item: it is stored as its category (catagory), and every "
       "later "
       "line of the item moves one field down; remove it\n"
       "F:8:1: warning: not a number: price is stored as 0\n"},
      {shp, shipper + "\n \n\n", ""},      // blank lines at the end lose nothing
      {shp, shipper + "\n* a\rb\nPost\n",  // what a blank item holds back comes when it is known
       "F:8:4: warning: carriage return without a line feed: vcompile drops it and reads what "
       "stands on both sides of it as one line\n"
       "F:7: warning: blank line opens a record: it is stored as its method, and every later "
       "line of the record moves one field down; remove it\n"
       "F:9:1: warning: not a number: first price (pricea) is stored as 0\n"
       "F:7: error: the last record, begun here, has no terminator line: it is not written; add "
       "a line \"&\" after it\n"},
      {shp, shipper + "\n* a\rb\n",
       "F:8:4: warning: carriage return without a line feed: vcompile drops it and reads what "
       "stands on both sides of it as one line\n"},
      {pay, "Cash\n0\n\n0\n0\n&\n", ""},     // an empty text line inside an item is fine
      {shp, "Post\n1\n2\n3\n4\n&\x1a", ""},  // a Ctrl-Z that ends the file is fine
      {shp, shipper + "  &\n\t;x\n1\n1\n1\n&\n",
       "F:7:3: warning: 2 spaces before \"&\" makes this a data line, not a terminator line, so "
       "the record goes on past it: it is stored as method; remove them, or let vcheck --fix do "
       "it\n"
       "F:8:2: warning: a tab before \";\" makes this a data line, not a comment line: it is "
       "stored as first price (pricea), 0; remove it, or let vcheck --fix do it\n"},
      {pay, "Visa\n1\nfmt\n100\n2\n&\nCash\n1\n&\n",
       "F:9: warning: record has only 2 data lines, so it carries the previous record's card "
       "format (cardfmt) "
       "\"fmt\", credit limit (creditlimit) 100, card fee (cardfee) 2; give each a line of its "
       "own\n"},
      {cat, "A\nB\n1\n2\nnote\n&\nC\nD\n3\n&\n",  // notes are cleared between items
       "F:10: warning: item has only 3 data lines, so it carries the previous item's weight 2; "
       "give each a line of its own\n"},
      {shp, "Po\0st\n1\r2\n3\n4\n5\n&\n"s,
       "F:1:3: warning: NUL byte: the line's text ends here and the rest is dropped; method is "
       "\"Po\"\n"
       "F:2:2: warning: carriage return without a line feed: vcompile drops it and reads what "
       "stands on both sides of it as one line; first price (pricea) is 12\n"},
      {shp, "Caf\xc3\xa9 Post\n1\n2\n3\n4\n&\n",
       "F:1:4: warning: text in UTF-8: the shop shows code page 437, so it reads \"Caf├⌐ "
       "Post\"; save the file in code page 437, or let vcheck --fix convert it\n"},
      {shp, "Caf\x82 Post\n1\n2\n3\n4\n&\n", ""},  // code page 437 already
  });
}

// What operators get wrong most: each row is one mistake as it is made, or a file like it that
// is right and must pass.
TEST(check, namesthecommonmistakes) {
  expect({
      // A missing "&" between two short items: the second becomes the first one's notes.
      {cat, "Yarn\nMerino\n6.95\n0.25\nYarn\nAlpaca\n8.50\n0.13\n&\n",
       "F:5: error: an \"&\" line is most likely missing before this line: it and the 3 lines "
       "after it have the shape of an item's first lines (category, description, price, weight), "
       "and "
       "are stored as note 1 to note 4 of the item begun at line 1\n"},
      {cat, "Yarn\nMerino\n6.95\n0.25\nSoft.\n1.5\nWarm.\n2\n&\n", ""},  // notes, not an item
      {cat, "Yarn\nMerino\n6.95\n0.25\n50 g\nWash at 30\n100\n0.5\n&\n",
       "F:5: error: an \"&\" line is most likely missing before this line: it and the 3 lines "
       "after it have the shape of an item's first lines (category, description, price, weight), "
       "and "
       "are stored as note 1 to note 4 of the item begun at line 1\n"},
      {shp, "Post\n1\n2\n3\n4\nDHL\n5\n6\n7\n8\n&\n",
       "F:6: error: record begun at line 1 has more than 5 data lines: vcompile stops the run "
       "here, and this record and everything after it are not compiled (vcheck reads on); is an "
       "\"&\" line missing?\n"
       "F:6: error: an \"&\" line is most likely missing before this line: it and the 4 lines "
       "after it have the shape of a record (method, first price, first weight, second price, "
       "second weight)\n"},
      // An empty line in a number field stores 0; one after the price moves the weight on.
      {cat, "Yarn\nMerino\n\n0.25\n&\n",
       "F:3: warning: empty line as price: price is stored as 0; write a number here, or remove "
       "this line if price is on the next\n"},
      {cat, "Yarn\nMerino\n6.95\n\n0.25\n&\n",
       "F:4: warning: empty line as weight: weight is stored as 0; write a number here, or "
       "remove this line if weight is on the next\n"},
      // The first item or record one line short: its last field is 0, said as such.
      {pay, "Visa\n1\nfmt\n100\n&\n",
       "F:5: warning: record has only 4 data lines, so it leaves card fee (cardfee) 0; give each a "
       "line of "
       "its own\n"},
      {cat, "Yarn\nMerino\n6.95\n&\n",
       "F:4: warning: item has only 3 data lines, so it leaves weight 0; give each a line of its "
       "own\n"},
      {pay, "Visa\n1\nfmt\n100\n0\n&\nCash\n0\n\n0\n&\n",
       "F:11: warning: record has only 4 data lines, so it carries the previous record's card fee "
       "(cardfee) "
       "0; give each a line of its own\n"},
      // Windows-1252 or Latin-1 text, with what the shop shows and what was meant.
      {cat, "Laine\nLaine m\xe9rinos\n6.95\n0.25\nPrix \x80 5\n&\n",
       "F:2:8: warning: text most likely in Windows-1252 or Latin-1: the shop shows code page "
       "437, so it reads \"Laine mΘrinos\", not \"Laine mérinos\"; save the file in code page "
       "437, or let vcheck --fix convert it\n"
       "F:5:6: warning: text most likely in Windows-1252 or Latin-1: the shop shows code page "
       "437, so it reads \"Prix Ç 5\", not \"Prix € 5\"; save the file in code page 437, or let "
       "vcheck --fix convert it\n"
       "F:5:6: error: \"€\" (U+20AC), most likely meant by its Windows-1252 byte, has no "
       "character in code page 437: the shop shows it as \"Ç\", in \"Prix Ç 5\"; write \"EUR\" "
       "instead, or let vcheck --fix --replace do it\n"},
      // Code page 437 as German and French operators write it passes: ß, °, é, Ç in a word.
      {cat,
       "Stra\xe1"
       "e\n30\xf8"
       "C, \x82t\x82, \x80"
       "a va\n1\n2\n&\n",
       ""},
      // UTF-16 is one error; a byte-order mark another; a file with no item a third.
      {shp, "\xff\xfeP\0o\0s\0t\0\n\0",
       "F:1: error: the file is in UTF-16 (what Windows calls "
       "\"Unicode\"): vcompile reads it byte by byte, a NUL in every character, and compiles "
       "nothing as meant; save it in code page 437, or let vcheck --fix convert it\n"},
      {shp, "P\0o\0s\0t\0\r\0\n\0001\0\r\0\n\0"s,
       "F:1: error: the file is in UTF-16 (what "
       "Windows calls \"Unicode\"): vcompile reads it byte by byte, a NUL in every character, "
       "and compiles nothing as meant; save it in code page 437, or let vcheck --fix convert "
       "it\n"},
      {cat, "\xef\xbb\xbf; Catalog\n" + yarn,
       "F:1:1: error: a UTF-8 byte-order mark begins the file: vcompile reads its 3 bytes as "
       "text, so the first line, a comment, is read as a data line: category (catagory) is stored "
       "as "
       "\"∩╗┐; Catalog\", and every later line fills the field after the one meant; remove the "
       "mark, or let vcheck --fix remove it\n"
       "F:3:1: warning: not a number: price is stored as 0\n"},
      {shp, "",
       "F:1: error: the file holds no record: vcompile writes VARNOOK.SHP empty from "
       "it; each record is its lines and then a line \"&\"\n"},
      {cat, "; nothing yet\n&\n",
       "F:1: error: the file holds no item: vcompile writes "
       "VARNOOK.CAT empty from it; each item is its lines and then a line \"&\"\n"},
      // A "#" where an item begins is no comment.
      {cat, "# prices\n" + yarn,
       "F:1:1: warning: \"#\" does not begin a comment line: this line, most likely meant as "
       "one, is stored as category (catagory) \"# prices\", and every later line of the item moves "
       "one "
       "field down; begin a comment with \"*\" or \";\"\n"
       "F:3:1: warning: not a number: price is stored as 0\n"},
      // The blank before "&" that makes a record over-long is named as the cause.
      {shp, "Post\n1\n2\n3\n4\n\t&\n" + shipper,
       "F:6: error: record begun at line 1 has more than 5 data lines: vcompile stops the run "
       "here, and this record and everything after it are not compiled (vcheck reads on); a tab "
       "before \"&\" makes this line a data line, not a terminator line; remove it\n"},
      {shp, "\xef\xbb\xbf; Shippers\nPost\n1\n2\n3\n4\n  &\n" + shipper,
       "F:1:1: error: a UTF-8 byte-order mark begins the file: vcompile reads its 3 bytes as "
       "text, so the first line, a comment, is read as a data line: method is stored as "
       "\"∩╗┐; Shippers\", and every later line fills the field after the one meant; remove the "
       "mark, or let vcheck --fix remove it\n"
       "F:2:1: warning: not a number: first price (pricea) is stored as 0\n"
       "F:6: error: record begun at line 1 has more than 5 data lines: vcompile stops the run "
       "here, and this record and everything after it are not compiled (vcheck reads on); the "
       "byte-order mark made line 1 a data line; remove the mark, or let vcheck --fix remove "
       "it\n"
       "F:7:3: warning: 2 spaces before \"&\" makes this a data line, not a terminator line, so "
       "the record goes on past it; remove them, or let vcheck --fix do it\n"},
      {shp, "# Post\nPost\n1\n2\n3\n4\n&\n",
       "F:1:1: warning: \"#\" does not begin a comment line: this line, most likely meant as "
       "one, is stored as method \"# Post\", and every later line of the record moves one field "
       "down; begin a comment with \"*\" or \";\"\n"
       "F:2:1: warning: not a number: first price (pricea) is stored as 0\n"
       "F:6: error: record begun at line 1 has more than 5 data lines: vcompile stops the run "
       "here, and this record and everything after it are not compiled (vcheck reads on); the "
       "\"#\" line that opens it begins no comment; begin a comment with \"*\" or \";\"\n"},
      // Thousands separators: the advice is a number that reads as meant.
      {cat, "Yarn\nMerino\n1.234,50\n1,234.5\n&\nYarn\nMerino\n1,234\n1.234.567\n&\n",
       "F:3:6: warning: the number ends here and the rest is ignored: price is stored as 1.234; "
       "write 1234.50\n"
       "F:4:2: warning: the number ends here and the rest is ignored: weight is stored as 1; "
       "write 1234.5\n"
       "F:8:2: warning: the number ends here and the rest is ignored: price is stored as 1; "
       "write 1.234, or 1234 if the comma separates thousands\n"
       "F:9:6: warning: the number ends here and the rest is ignored: weight is stored as "
       "1.234; write 1234567\n"},
      // After an over-long item vcheck reads on, and says once that vcompile stops.
      {cat,
       "A\nB\n1\n2\nn\nn\nn\nn\nn\nn\nX\n&\nC\nD\n3,5\n1\n&\nE\nF\n1\n2\nn\nn\nn\nn\nn\nn\nY\n&\n",
       "F:11: error: item begun at line 1 has more than 10 data lines: vcompile stops the run "
       "here, and this item and everything after it are not compiled (vcheck reads on); is an "
       "\"&\" line missing?\n"
       "F:15:2: warning: the number ends here and the rest is ignored: price is stored as 3; "
       "write 3.5\n"
       "F:28: error: item begun at line 18 has more than 10 data lines: vcompile would stop the "
       "run here too; is an \"&\" line missing?\n"},
  });
}

TEST(check, sumsupeachfile) {
  checked c = run(cat, "A\nB\n1.5\n2\n&\nC\nD\n3,5\n4\n&\nE\n");
  EXPECT_EQ(c.sum.items, 2u);
  EXPECT_EQ(c.sum.errors, 1u);
  EXPECT_EQ(c.sum.warnings, 1u);
  EXPECT_FALSE(c.sum.readerr);
  // No brackets follow the counts, because summaryline adds them only when a spread holds a
  // finding, and here each finding stands for one line.
  EXPECT_EQ(summaryline("F", cat, c.sum), "F: 2 items, 1 error, 1 warning\n");
  // The first 15 bytes are one whole shipper, so one record is complete when the read fails. check
  // still returns a summary. It skips the question whether text stands behind a Ctrl-Z, which
  // could mean reading the source again, and raises errors by one for the failure itself, which is
  // the "1 error" expected below.
  c = run(shp, shipper + shipper, 15);
  EXPECT_TRUE(c.sum.readerr);
  // read before it failed
  EXPECT_EQ(summaryline("F", shp, c.sum), "F: 1 record, 1 error, 0 warnings\n");
}

// Characters the shop cannot show, told in UTF-8 and in Windows-1252 by its punctuation too,
// with their stand-ins; a Windows-1252 letter at a word's end; the lengths of a UTF-8 text as
// code page 437 stores it; the number meant beside a unit or a currency; blanks that open an
// item.
TEST(check, findswhattheshopcannotshow) {
  // Lengths are counted both ways. Two é of 2 bytes each and 58 y are 62 bytes but 60 characters,
  // so the text is cut at byte 61, keeping 56 y, yet would fit once converted. With xx, two é and
  // 57 y there are 63 bytes and 61 characters, too long either way, so that finding does not
  // advise converting. The byte 85 is an ellipsis in the row with Tee and an à in the one with
  // Tasse; what the checker learns of a file's encoding ends with that check, so the first row
  // cannot sway the other.
  expect({
      {pay, "Rechnung \xE2\x80\x93 14 Tage\n1\nSnow \xE2\x98\x83\n1\n1\n&\n",
       "F:1:10: warning: text in UTF-8: the shop shows code page 437, so it reads \"Rechnung ΓÇô "
       "14 Tage\"; save the file in code page 437, or let vcheck --fix convert it\n"
       "F:1:10: error: \"–\" (U+2013) has no character in code page 437: the shop shows it as "
       "\"ΓÇô\", in \"Rechnung ΓÇô 14 Tage\"; write \"-\" instead, or let vcheck --fix --replace "
       "do it\n"
       "F:3:6: warning: text in UTF-8: the shop shows code page 437, so it reads \"Snow Γÿâ\"; "
       "save the file in code page 437, or let vcheck --fix convert it\n"
       "F:3:6: error: \"☃\" (U+2603) has no character in code page 437: the shop shows it as "
       "\"Γÿâ\", in \"Snow Γÿâ\"; write it otherwise: vcheck --fix cannot convert it\n"},
      // The glyph of byte 26 names a byte that would end the file, not a character of a text.
      {pay, "Go \xE2\x86\x92\n1\nx\n1\n1\n&\n",
       "F:1:4: warning: text in UTF-8: the shop shows code page 437, so it reads \"Go ΓåÆ\"; "
       "save the file in code page 437, or let vcheck --fix convert it\n"
       "F:1:4: error: \"→\" (U+2192) is in code page 437 a byte that would end a line or the "
       "file: the shop shows it as \"ΓåÆ\", in \"Go ΓåÆ\"; write it otherwise: vcheck --fix "
       "cannot convert it\n"},
      {pay, "Smile \xF0\x9F\x98\x80\n1\nx\n1\n1\n&\n",
       "F:1:7: warning: text in UTF-8: the shop shows code page 437, so it reads \"Smile ≡ƒÿÇ\"; "
       "save the file in code page 437, or let vcheck --fix convert it\n"
       "F:1:7: error: \"😀\" (U+1F600) has no character in code page 437: the shop shows it as "
       "\"≡ƒÿÇ\", in \"Smile ≡ƒÿÇ\"; write it otherwise: vcheck --fix cannot convert it\n"},
      // Punctuation alone tells Windows-1252; then an ellipsis apart tells it too.
      {pay, "Rechnung \x96 14 Tage\n1\n\x84Nordlicht\x93 Becher\n1\n1\n&\nTee \x85 mehr\n1\n&\n",
       "F:1:10: warning: text most likely in Windows-1252 or Latin-1: the shop shows code page "
       "437, so it reads \"Rechnung û 14 Tage\", not \"Rechnung – 14 Tage\"; save the file in code "
       "page 437, or let vcheck --fix convert it\n"
       "F:1:10: error: \"–\" (U+2013), most likely meant by its Windows-1252 byte, has no "
       "character in code page 437: the shop shows it as \"û\", in \"Rechnung û 14 Tage\"; write "
       "\"-\" instead, or let vcheck --fix --replace do it\n"
       "F:3:1: warning: text most likely in Windows-1252 or Latin-1: the shop shows code page "
       "437, so it reads \"äNordlichtô Becher\", not \"„Nordlicht“ Becher\"; save the file in "
       "code page 437, or let vcheck --fix convert it\n"
       "F:3:1: error: \"„\" (U+201E), most likely meant by its Windows-1252 byte, has no "
       "character in code page 437: the shop shows it as \"ä\", in \"äNordlichtô Becher\"; write "
       "\"\"\" instead, or let vcheck --fix --replace do it\n"
       "F:3:11: error: \"“\" (U+201C), most likely meant by its Windows-1252 byte, has no "
       "character in code page 437: the shop shows it as \"ô\", in \"äNordlichtô Becher\"; write "
       "\"\"\" instead, or let vcheck --fix --replace do it\n"
       "F:7:5: warning: text most likely in Windows-1252 or Latin-1: the shop shows code page "
       "437, so it reads \"Tee à mehr\", not \"Tee … mehr\"; save the file in code page 437, or "
       "let vcheck --fix convert it\n"
       "F:7:5: error: \"…\" (U+2026), most likely meant by its Windows-1252 byte, has no "
       "character in code page 437: the shop shows it as \"à\", in \"Tee à mehr\"; write \"...\" "
       "instead, or let vcheck --fix --replace do it\n"
       "F:9: warning: record has only 2 data lines, so it carries the previous record's card "
       "format (cardfmt) \"äNordlichtô Becher\", credit limit (creditlimit) 1, card fee "
       "(cardfee) 1; give each a line of its own\n"},
      // Code page 437 as French operators write it: à alone, and at the end of "voilà".
      {pay, "Tasse \x85 caf\x82\n1\nvoil\x85\n1\n1\n&\n", ""},
      {cat, "Caf\xE9\nx\n1\n1\n&\n",
       "F:1:4: warning: text most likely in Windows-1252 or Latin-1: the shop shows code page "
       "437, so it reads \"CafΘ\", not \"Café\"; save the file in code page 437, or let vcheck "
       "--fix convert it\n"},
      {cat, "Yarn\n" + std::string(11, '\xDC') + "\n1\n1\n&\n", ""},  // ▄, as code page 437 has it
      {cat,
       "Yarn\n\xC3\xA9\xC3\xA9" + std::string(58, 'y') + "\n1\n1\n&\nYarn\n" + std::string(2, 'x') +
           "\xC3\xA9\xC3\xA9" + std::string(57, 'y') + "\n1\n1\n&\n",
       "F:2:61: warning: description (desc) of 60 characters, 62 bytes in this file, is cut at "
       "its 60 bytes: stored as \"├⌐├⌐" +
           std::string(56, 'y') +
           "\"; in code page 437 it fits, so convert the file, or let vcheck --fix do it\n"
           "F:2:1: warning: text in UTF-8: the shop shows code page 437, so it reads \"├⌐├⌐" +
           std::string(56, 'y') +
           "\"; save the file in code page 437, or let vcheck --fix convert it\n"
           "F:7:61: warning: description (desc) of 61 characters, 63 bytes in this file, is "
           "longer than its 60: stored as \"xx├⌐├⌐" +
           std::string(54, 'y') +
           "\"\n"
           "F:7:3: warning: text in UTF-8: the shop shows code page 437, so it reads \"xx├⌐├⌐" +
           std::string(54, 'y') +
           "\"; save the file in code page 437, or let vcheck --fix convert it\n"},
      {shp, "Post\n12,90 EUR\n$12.90\n\xE2\x82\xAC 19.00\n0,3 kg\n&\nPost\n1\n250 g\n1\n1\n&\n",
       "F:2:3: warning: the number ends here and the rest is ignored: first price (pricea) is "
       "stored as 12; write 12.90; the currency is not stored\n"
       "F:3:1: warning: not a number: first weight (weighta) is stored as 0; write 12.90; the "
       "currency is not stored\n"
       "F:4:1: warning: not a number: second price (priceb) is stored as 0; write 19.00; the "
       "currency is not stored\n"
       "F:5:2: warning: the number ends here and the rest is ignored: second weight (weightb) "
       "is stored as 0; write 0.3; the unit is not stored\n"
       "F:9:4: warning: the number ends here and the rest is ignored: first weight (weighta) "
       "is stored as 250; write 250; the unit is not stored\n"},
      {shp, "10 kg\n1\n2\n3\n4\n&\n", ""},  // a text line may hold a unit
  });
  // A line of spaces, or a tab, opens an item as a blank line does.
  for (const char* blanks : {"   ", "\t"})
    EXPECT_EQ(run(shp, shipper + blanks + "\n" + shipper).report,
              "F:7: warning: blank line opens a record: it is stored as its method, and every "
              "later line of the record moves one field down; remove it\n"
              "F:8:1: warning: not a number: first price (pricea) is stored as 0\n"
              "F:12: error: record begun at line 7 has more than 5 data lines: vcompile stops the "
              "run here, and this record and everything after it are not compiled (vcheck reads "
              "on); the blank line that opens it moves every later line one field down; remove "
              "it\n")
        << testing::PrintToString(blanks);
}

// A cause on many lines is one finding, with the count and the first three lines, and counted
// as such; every line its own where asked. A cause on three lines or fewer gives each its own.
TEST(check, givesonefindingforacauseonmanylines) {
  std::string utf8file, commas;
  for (int i = 0; i < 1000; ++i)
    utf8file +=
        "K\xC3\xBC"
        "che\nx\n1\n1\n&\n";
  for (int i = 1; i <= 5; ++i) commas += "Yarn\nMerino\n" + std::to_string(i) + ",50\n1\n&\n";
  checked c = run(cat, utf8file);
  EXPECT_EQ(c.report,
            "F:1:2: warning: text in UTF-8 on 1000 lines: the shop shows code page 437, so it "
            "reads \"K├╝che\" (line 1), \"K├╝che\" (line 6), \"K├╝che\" (line 11) and so on; save "
            "the file in code page 437, or let vcheck --fix convert it; vcheck --all lists every "
            "line\n");
  // warnings counts causes, not lines: the 1000 lines raise it by 1, and their number is kept in
  // warningspread, from which summaryline makes "(1 on 1000 lines)".
  EXPECT_EQ(c.sum.warnings, 1u);
  EXPECT_EQ(summaryline("F", cat, c.sum), "F: 1000 items, 0 errors, 1 warning (1 on 1000 lines)\n");
  // With every set nothing is gathered, so each line counts for itself and the spread stays empty:
  // 1000 warnings and no brackets.
  c = run(cat, utf8file, stepsource::npos, true);
  EXPECT_EQ(c.sum.warnings, 1000u);
  EXPECT_EQ(summaryline("F", cat, c.sum), "F: 1000 items, 0 errors, 1000 warnings\n");
  c = run(cat, commas + "Yarn\nAlpaca\n8.50\n\n&\n");
  EXPECT_EQ(c.report,
            "F:3:2: warning: the number ends here and the rest is ignored on 5 lines: price is "
            "stored as 1 (line 3), 2 (line 8), 3 (line 13) and so on; write each number as "
            "vcompile reads it, as 1.50 for line 3; vcheck --all lists every line\n"
            "F:29: warning: empty line as weight: weight is stored as 0; write a number here, or "
            "remove this line if weight is on the next\n");
  EXPECT_EQ(summaryline("F", cat, c.sum), "F: 6 items, 0 errors, 2 warnings (1 on 5 lines)\n");
  // Past the findings that may wait behind a cause, the order gives way and nothing is lost.
  std::string many;
  // Each item gives two findings to make: the text in UTF-8, gathered as above, and "free" as a
  // price, which is no number and is told for each line. The second sort piles up behind the first
  // until no more may wait, so the number of items must stay above that bound for this part to
  // test it.
  for (int i = 0; i < 5000; ++i)
    many +=
        "K\xC3\xBC"
        "che\nx\nfree\n1\n&\n";
  std::size_t told = 0;
  memsource in(many);
  summary sum = check(in, cat, [&](const finding&) { ++told; });
  // One for the encoding and 5000 for the prices. told counts what reached the callback and
  // sum.warnings what the summary counted, so the pair shows that findings given out early are
  // neither left out nor counted twice.
  EXPECT_EQ(told, 5001u);
  EXPECT_EQ(sum.warnings, 5001u);
}

}  // namespace

}  // namespace varnook
