/*
 * Checks that records survive the way through a workbook and back byte for byte, and that cells
 * which cannot stand for a field are refused with their place and reason. The way out is
 * writebook; the way back is recoveredbook, which gives control text, and the kind's compile pass,
 * which turns that into record bytes to compare. Other tests skip the writer and build small zip
 * packages by hand, so that they can hold XML the writer need not produce. The helpers return
 * failures as text, so one string comparison serves for both records and refusals.
 */
#include <gtest/gtest.h>
#include <zip.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "common/kinds.h"
#include "common/walk.h"
#include "core/bitcast.h"
#include "tests/support/compiled.h"
#include "tests/support/dumpedbook.h"
#include "tests/support/image.h"
#include "tests/support/zips.h"
#include "vdump/book/write.h"

namespace varnook {

namespace {

// The kinds are taken by position, so a change to the order of kinds would run these tests on the
// wrong fields.
const kind& cat = kinds[0];
const kind& shp = kinds[2];

// The workbook of the records bytes of kind k, or why there is none.
std::string book(const kind& k, const std::string& bytes) {
  memrecords m(bytes, "");
  stringsink out;
  // A refusal and a failed write both come back as text in place of the workbook, so a failed
  // comparison prints the reason.
  const bookwritten w = writebook(k, m, "VARNOOK", out);
  if (w.no) return "refused: record " + std::to_string(w.no->record) + ", " + w.no->field;
  return w.trouble.empty() ? out.text : "trouble: " + w.trouble;
}

// The records that the control file made from a workbook compiles to, or the first refusal.
std::string records(const std::string& book, const kind& k, std::string_view sheet = "") {
  // Only the first refusal is reported, with its place put before the reason. The tests therefore
  // give each bad workbook one thing wrong.
  const sheetrecovered u = recoveredbook(book, sheet, {}, "book.xlsx");
  if (!u.no.empty()) return "refused: " + where(u.no[0]) + u.no[0].why;
  return compiled(k.compilepass, u.text);
}

// The parts are found by following links: this one leads to the workbook, whose sheet has the id
// rId1, which the workbook's own relationships lead to the sheet's part. The relationship types
// here share only their last word with the standard ones, so the tests need a reader that accepts
// them by that.
constexpr std::string_view rels =
    "<Relationships><Relationship Id=\"rId1\" "
    "Type=\"http://x/officeDocument\" Target=\"xl/workbook.xml\"/></Relationships>";
constexpr std::string_view wbook =
    "<workbook><sheets><sheet name=\"Shop\" sheetId=\"1\" r:id=\"rId1\"/></sheets></workbook>";
// Names the shared strings and styles too, which shipbook always supplies, if only as empty
// elements.
constexpr std::string_view wrels =
    "<Relationships><Relationship Id=\"rId1\" Type=\"http://x/worksheet\" "
    "Target=\"worksheets/sheet1.xml\"/><Relationship Id=\"rId2\" Type=\"http://x/sharedStrings\" "
    "Target=\"sharedStrings.xml\"/><Relationship Id=\"rId3\" Type=\"http://x/styles\" "
    "Target=\"styles.xml\"/></Relationships>";
// Only the first two cells say where they are. The other three must be placed by counting on from
// the cell before, as must the cells of the rows that the tests add.
constexpr std::string_view shphead =
    "<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>method</t></is></c><c r=\"B1\" "
    "t=\"inlineStr\"><is><t>pricea</t></is></c><c t=\"inlineStr\"><is><t>weighta</t></is></c>"
    "<c t=\"inlineStr\"><is><t>priceb</t></is></c><c t=\"inlineStr\"><is><t>weightb</t></is></c>"
    "</row>";

// A workbook of one sheet of shippers, its rows after the header row given as XML.
std::string shipbook(std::string_view rows, std::string_view strings = "<sst/>",
                     std::string_view styles = "<styleSheet/>") {
  // The header is row 1, so the first row a test passes without a number is row 2, as the refusals
  // expected below say.
  return zipof({{"_rels/.rels", std::string(rels)},
                {"xl/workbook.xml", std::string(wbook)},
                {"xl/_rels/workbook.xml.rels", std::string(wrels)},
                {"xl/sharedStrings.xml", std::string(strings)},
                {"xl/styles.xml", std::string(styles)},
                {"xl/worksheets/sheet1.xml", "<worksheet><sheetData>" + std::string(shphead) +
                                                 std::string(rows) + "</sheetData></worksheet>"}});
}

// Compares record bytes and not values, since 0 equals -0 and a NaN equals nothing when compared
// as floats.
TEST(workbook, recordsgothereandbackexactly) {
  // The examples.
  for (const kind& k : kinds) {
    // Opened as binary so that the bytes reach the compile pass with their line ends unchanged.
    std::ifstream in(std::string(EXAMPLES "/") + std::string(k.compilepass.ctl), std::ios::binary);
    const std::string bytes = compiled(k.compilepass, {std::istreambuf_iterator<char>(in), {}});
    // An example that cannot be opened reads as empty text; stopping here keeps nothing from being
    // compared with nothing.
    ASSERT_FALSE(bytes.empty());
    EXPECT_EQ(records(book(k, bytes), k), bytes) << k.tag;
  }
  // Every class of real: zeros, subnormals, the largest, infinities and the quiet NaNs.
  const std::uint32_t reals[] = {0,           0x80000000u, 1,           0x807FFFFFu, 0x00800000u,
                                 0x7F7FFFFFu, 0xFF7FFFFFu, 0x3DCCCCCDu, 0x7F800000u, 0xFF800000u,
                                 0x7FC00000u, 0xFFC00000u, 0x4B800001u, 0x3F800001u};
  std::string bytes;
  // Each record takes four neighbouring values and the next starts one further on, so 14 values
  // give 11 records, and those from the fourth to the eleventh pass through all four number
  // fields. The bound keeps i + 3 inside the array.
  for (std::size_t i = 0; i + 3 < std::size(reals); ++i)
    bytes += shiprec("Post", bitcast<float>(reals[i]), bitcast<float>(reals[i + 1]),
                     bitcast<float>(reals[i + 2]), bitcast<float>(reals[i + 3]))
                 .b;
  EXPECT_EQ(records(book(shp, bytes), shp), bytes);
  // Every character of code page 437 a text can hold.
  bytes = everytextbyte();
  EXPECT_EQ(records(book(cat, bytes), cat), bytes);
  // A NaN with a payload has no cell: refused, naming its record and field.
  EXPECT_EQ(book(shp, shiprec("Post", 1, 2, bitcast<float>(0x7FA00000u), 4).b),
            "refused: record 1, priceb");
}

// Each case fills row 2 by hand and expects either the bytes of one record or the start of a
// refusal.
TEST(workbook, readscellsbytheirtype) {
  const std::string post = "<c t=\"inlineStr\"><is><t>Post</t></is></c>";
  // Indexes in the XML count from 0: shared string 1 is the second si, whose runs join to Post!,
  // as _x0021_ stands for the character with code 0x21. Likewise s="1" picks the second xf, which
  // makes 45000 a date, once through the built-in format 14 and once through a custom format code
  // of year, month and day. In the first case 1E-45 rounds to the smallest subnormal, about
  // 1.4E-45, whose bits are 1.
  struct {
    std::string rows, strings, styles, want;
  } cases[] = {
      // A text that looks like a number stays text; a number cell is its value, rounded once.
      {"<row><c t=\"inlineStr\"><is><t>007</t></is></c><c><v>0.1</v></c><c><v>2</v></c>"
       "<c><v>6.9500000000000002</v></c><c><v>1E-45</v></c></row>",
       "<sst/>", "<styleSheet/>", shiprec("007", 0.1f, 2, 6.95f, bitcast<float>(1u)).b},
      // The double a cell holds rounded once: 1 + 2^-24 lies halfway between two reals, and
      // goes to the even one, 1, where its decimal would round up.
      {"<row>" + post +
           "<c><v>1.0000000596046448</v></c><c><v>2</v></c><c><v>3</v></c>"
           "<c><v>4</v></c></row>",
       "<sst/>", "<styleSheet/>", shiprec("Post", 1, 2, 3, 4).b},
      // Shared strings, rich text runs and their escapes; empty cells left out at the end.
      {"<row><c t=\"s\"><v>1</v></c><c><v>1</v></c><c><v>2</v></c><c><v>3</v></c>"
       "<c><v>4</v></c></row>",
       "<sst><si><t>x</t></si><si><r><t>Po</t></r><r><t>st_x0021_</t></r></si></sst>",
       "<styleSheet/>", shiprec("Post!", 1, 2, 3, 4).b},
      // A formula's cached value.
      {"<row>" + post +
           "<c><f>1+1</f><v>2</v></c><c><v>2</v></c><c><v>3</v></c>"
           "<c><v>4</v></c></row>",
       "<sst/>", "<styleSheet/>", shiprec("Post", 2, 2, 3, 4).b},
      // Infinities as the text cells --xlsx writes them.
      {"<row>" + post +
           "<c t=\"inlineStr\"><is><t>inf</t></is></c><c><v>2</v></c><c><v>3</v>"
           "</c><c><v>4</v></c></row>",
       "<sst/>", "<styleSheet/>",
       shiprec("Post", std::numeric_limits<float>::infinity(), 2, 3, 4).b},
      // Refused, naming the cell: a date, a truth value, an error, a shared string not there.
      {"<row>" + post +
           "<c s=\"1\"><v>45000</v></c><c><v>2</v></c><c><v>3</v></c>"
           "<c><v>4</v></c></row>",
       "<sst/>",
       "<styleSheet><cellXfs><xf numFmtId=\"0\"/><xf numFmtId=\"14\"/></cellXfs></styleSheet>",
       "refused: B2 (row 2, column 2, pricea): it holds a date or a time"},
      {"<row>" + post +
           "<c s=\"1\"><v>45000</v></c><c><v>2</v></c><c><v>3</v></c>"
           "<c><v>4</v></c></row>",
       "<sst/>",
       "<styleSheet><numFmts><numFmt numFmtId=\"164\" formatCode=\"yyyy\\-mm\\-dd\"/></numFmts>"
       "<cellXfs><xf numFmtId=\"0\"/><xf numFmtId=\"164\"/></cellXfs></styleSheet>",
       "refused: B2 (row 2, column 2, pricea): it holds a date or a time"},
      {"<row>" + post +
           "<c t=\"b\"><v>1</v></c><c><v>2</v></c><c><v>3</v></c><c><v>4</v></c>"
           "</row>",
       "<sst/>", "<styleSheet/>", "refused: B2 (row 2, column 2, pricea): it holds a truth value"},
      {"<row>" + post +
           "<c t=\"e\"><v>#DIV/0!</v></c><c><v>2</v></c><c><v>3</v></c>"
           "<c><v>4</v></c></row>",
       "<sst/>", "<styleSheet/>",
       "refused: B2 (row 2, column 2, pricea): it holds the error #DIV/0!"},
      {"<row><c t=\"s\"><v>5</v></c></row>", "<sst><si><t>x</t></si></sst>", "<styleSheet/>",
       "refused: A2 (row 2, column 1): it names shared string 5, and the workbook has 1"},
      // A row left out is an empty row, which only rows after the last record may be.
      {"<row r=\"3\">" + post +
           "<c><v>1</v></c><c><v>2</v></c><c><v>3</v></c><c><v>4</v></c>"
           "</row>",
       "<sst/>", "<styleSheet/>", "refused: row 2: it is empty"},
  };
  // Only as much as want holds is compared, since a refusal may go on: the one for an empty row
  // continues after "it is empty".
  for (const auto& c : cases)
    EXPECT_EQ(records(shipbook(c.rows, c.strings, c.styles), shp).substr(0, c.want.size()), c.want)
        << c.rows;
  // Case 3 is the formula. Its cached value is used, but a note must tell the operator so. This
  // and the uses of case 0 below go by position, so a new case belongs after them.
  const sheetrecovered u = recoveredbook(shipbook(cases[3].rows), "", {}, "b.xlsx");
  ASSERT_EQ(u.notes.size(), 1u);
  EXPECT_NE(u.notes[0].find("B2 holds a formula"), std::string::npos) << u.notes[0];
  // The sheet is called Shop: its name is matched without regard to case.
  EXPECT_EQ(records(shipbook(cases[0].rows), shp, "shop"), cases[0].want);
  EXPECT_EQ(records(shipbook(cases[0].rows), shp, "Other"),
            "refused: it has no sheet named Other (it has Shop)");
}

// An OpenDocument spreadsheet of the tables given as XML.
std::string odsof(std::string_view tables) {
  // The tables go in as they are, so a test can also pass XML that is not well-formed.
  return zipof(
      {{"mimetype", "application/vnd.oasis.opendocument.spreadsheet"},
       {"content.xml", "<office:document-content><office:body><office:spreadsheet>" +
                           std::string(tables) +
                           "</office:spreadsheet></office:body></office:document-content>"}});
}

TEST(workbook, readsopendocumentspreadsheets) {
  const std::string head =
      "<table:table-row><table:table-cell office:value-type=\"string\"><text:p>method</text:p>"
      "</table:table-cell><table:table-cell office:value-type=\"string\"><text:p>pricea</text:p>"
      "</table:table-cell><table:table-cell office:value-type=\"string\"><text:p>weighta</text:p>"
      "</table:table-cell><table:table-cell office:value-type=\"string\"><text:p>priceb</text:p>"
      "</table:table-cell><table:table-cell office:value-type=\"string\"><text:p>weightb</text:p>"
      "</table:table-cell></table:table-row>";
  // Writes office:value for every type, empty for a date or a truth value, whose own attribute
  // comes in through more.
  auto cell = [](std::string_view type, std::string_view value, std::string_view more = "") {
    return "<table:table-cell office:value-type=\"" + std::string(type) + "\" office:value=\"" +
           std::string(value) + "\"" + std::string(more) + "/>";
  };
  // The text:s element stands for two spaces, so the text is "Post  x". The note has a paragraph
  // of its own inside the cell, which must not be added to it.
  const std::string post =
      "<table:table-cell office:value-type=\"string\"><text:p>Post<text:s text:c=\"2\"/>"
      "x</text:p><office:annotation><text:p>a note</text:p></office:annotation>"
      "</table:table-cell>";
  // Puts the header row first, so the rows given start at row 2.
  auto table = [&](std::string_view name, std::string_view rows) {
    return "<table:table table:name=\"" + std::string(name) + "\">" + head + std::string(rows) +
           "</table:table>";
  };
  // Cells and rows repeated by their count; texts with their spaces, not their notes; empty rows
  // at the end, repeated far, left out.
  const std::string rows =
      "<table:table-row table:number-rows-repeated=\"2\">" + post + cell("float", "0.1") +
      cell("float", "2", " table:number-columns-repeated=\"2\"") + cell("float", "6.95") +
      "<table:table-cell table:number-columns-repeated=\"1000\"/></table:table-row>"
      "<table:table-row table:number-rows-repeated=\"1048000\"><table:table-cell "
      "table:number-columns-repeated=\"1024\"/></table:table-row>";
  // One record of the repeated row: 0.1, then 2 in two columns from a single cell, then 6.95,
  // which with the text makes five fields. The 1000 empty cells after them add none.
  const std::string two = shiprec("Post  x", 0.1f, 2, 2, 6.95f).b;
  // The row has a count of 2, so the record comes twice; the 1048000 empty rows that follow must
  // add nothing.
  EXPECT_EQ(records(odsof(table("Shop", rows)), shp), two + two);
  EXPECT_EQ(records(odsof(table("Other", "") + table("Shop", rows)), shp, "shop"), two + two);
  // The same rows with three empty ones before them: now records follow the gap, so its first row
  // is refused.
  EXPECT_EQ(
      records(odsof(table("Shop", "<table:table-row table:number-rows-repeated=\"3\"/>" + rows)),
              shp),
      "refused: row 2: it is empty, as only rows after the last record may be");
  EXPECT_EQ(records(odsof(table("Other", "")), shp, "Shop"),
            "refused: it has no sheet named Shop (it has Other)");
  // Each row gives the text and a bad second cell. The error cell also claims to be a float of
  // value 0, so reading only its office type would let it through as a number.
  struct {
    std::string row, want;
  } refused[] = {
      {post + cell("date", "", " office:date-value=\"2027-01-02\""),
       "refused: B2 (row 2, column 2, pricea): it holds a date or a time"},
      {post + cell("boolean", "", " office:boolean-value=\"true\""),
       "refused: B2 (row 2, column 2, pricea): it holds a truth value"},
      {post + "<table:table-cell table:formula=\"of:=1/0\" office:value-type=\"float\" "
              "office:value=\"0\" calcext:value-type=\"error\"><text:p>#DIV/0!</text:p>"
              "</table:table-cell>",
       "refused: B2 (row 2, column 2, pricea): it holds the error #DIV/0!"},
  };
  // Three good numbers fill columns C to E, which leaves B2 as the only cell to refuse.
  for (const auto& c : refused)
    EXPECT_EQ(records(odsof(table("Shop", "<table:table-row>" + c.row + cell("float", "2") +
                                              cell("float", "3") + cell("float", "4") +
                                              "</table:table-row>")),
                      shp)
                  .substr(0, c.want.size()),
              c.want);
  // The table is never closed. The comparison stops after 45 characters, in the middle of a word,
  // which leaves out the details that follow.
  EXPECT_EQ(records(odsof("<table:table table:name=\"Shop\">" + head), shp).substr(0, 45),
            "refused: its part content.xml is not well-for");
}

// Each damaged workbook must give a reason that starts as expected.
TEST(workbook, refusesmalformedworkbookswithareason) {
  const std::string good = shipbook(
      "<row><c t=\"inlineStr\"><is><t>Post</t></is></c>"
      "<c><v>1</v></c><c><v>2</v></c><c><v>3</v></c><c><v>4</v></c>"
      "</row>");
  // Shows that the whole workbook is accepted, so that the refusal of its first half below comes
  // from the cut alone. A zip keeps its directory at the end, which the cut removes.
  ASSERT_EQ(records(good, shp), shiprec("Post", 1, 2, 3, 4).b);
  // After the cut and the empty file come a sheet whose elements are left open, a package whose
  // workbook part is absent, and shared strings of 1 GiB, four times the limit of 256 MiB.
  struct {
    std::string book, why;
  } cases[] = {
      {good.substr(0, good.size() / 2), "refused: it is no workbook: "},
      {"", "refused: it is no workbook: "},
      {zipof({{"_rels/.rels", std::string(rels)},
              {"xl/workbook.xml", std::string(wbook)},
              {"xl/_rels/workbook.xml.rels", std::string(wrels)},
              {"xl/worksheets/sheet1.xml", "<worksheet><sheetData>" + std::string(shphead)}}),
       "refused: its part xl/worksheets/sheet1.xml is not well-formed XML: "},
      {zipof({{"_rels/.rels", std::string(rels)}}), "refused: it is no workbook: it has no part"},
      {zipof({{"_rels/.rels", std::string(rels)},
              {"xl/workbook.xml", std::string(wbook)},
              {"xl/_rels/workbook.xml.rels", std::string(wrels)},
              {"xl/worksheets/sheet1.xml", "<worksheet/>"}},
             spaces(std::uint64_t{1} << 30), "xl/sharedStrings.xml"),
       "refused: its part xl/sharedStrings.xml is larger than 256 MiB uncompressed"},
  };
  for (const auto& c : cases) EXPECT_EQ(records(c.book, shp).substr(0, c.why.size()), c.why);
  // Case 4 is the one with the large part. Its zip must stay under 8 MiB, which shows that the
  // limit has to be on the uncompressed size, as the size of the file gives no warning.
  EXPECT_LT(cases[4].book.size(), std::size_t{8} << 20);  // a small zip, against 1 GiB
}

}  // namespace

}  // namespace varnook
