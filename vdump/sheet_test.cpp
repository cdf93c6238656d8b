#include "vdump/sheet.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <limits>
#include <string>

#include "common/kinds.h"
#include "core/bitcast.h"
#include "tests/support/compiled.h"
#include "tests/support/dumped.h"
#include "tests/support/image.h"
#include "vdump/csv.h"

namespace varnook {

namespace {

const kind& cat = kinds[0];
const kind& pay = kinds[1];
const kind& shp = kinds[2];

// The records that the control file made from a sheet compiles to, or a note of the refusal.
std::string records(std::string_view sheet, const kind* type, const kind& k) {
  sheetrecovered u = recoversheet(sheet, sheetopts{type}, "sheet.csv");
  if (!u.no.empty())
    return "refused: row " + std::to_string(u.no[0].row) + ", column " +
           std::to_string(u.no[0].column) + ": " + u.no[0].why;
  return compiled(k.compilepass, u.text);
}

TEST(recoversheet, takesaspreadsheetshabits) {
  const float inf = std::numeric_limits<float>::infinity();
  struct {
    std::string sheet;
    const kind* type;
    const kind& k;
    std::string want;
  } cases[] = {
      // Columns in any order, no itemnr, notes left out, a byte order mark, CR LF.
      {"\xEF\xBB\xBFprice,desc,weight,catagory,note1\r\n"
       "6.95,\"Skein, 100 g\",0.25,Yarn,washable\r\n"
       " +1.5 ,\"Say \"\"hi\"\"\",\t-0 ,Caf\u00e9,\r\n",
       nullptr, cat,
       item(1, "Yarn", "Skein, 100 g", 6.95f, 0.25f, {"", "washable"}).b +
           item(2, "Caf\x82", "Say \"hi\"", 1.5f, -0.0f).b},
      // itemnr ignored; LF line ends; trailing empty rows, of commas or of nothing.
      {"itemnr,catagory,desc,price,weight\n7,a,b,1e3,.5\n,,,,\n\n", nullptr, cat,
       item(1, "a", "b", 1000, 0.5f).b},
      // Names in any case; infinities and quiet NaNs by name; no line end at the end.
      {"PayMethod,clearbd,cardfmt,creditlimit,cardfee\nVisa,-32768,##,INF,-nan", nullptr, pay,
       payrec("Visa", -32768, "##", inf, bitcast<float>(0xFFC00000u)).b},
      // The kind told by --type; a header row alone is a file of no records.
      {"method,pricea,weighta,priceb,weightb\r\n", &shp, shp, ""},
      {"method,priceb,weightb,pricea,weighta\nPost,3,4,+1,2\n", &shp, shp,
       shiprec("Post", 1, 2, 3, 4).b},
  };
  for (const auto& c : cases) EXPECT_EQ(records(c.sheet, c.type, c.k), c.want) << c.sheet;
}

// A text as UTF-16, the low byte of each unit first (le) or last, behind a byte order mark.
std::string utf16(std::u16string_view text, bool le = true, bool mark = true) {
  std::string out;
  auto unit = [&](char16_t u) {
    const char lo = static_cast<char>(u & 0xFF), hi = static_cast<char>(u >> 8);
    (out += le ? lo : hi) += le ? hi : lo;
  };
  if (mark) unit(0xFEFF);
  for (char16_t u : text) unit(u);
  return out;
}

// Sheets as Excel and LibreOffice save them, in English settings (decimal points) and German
// ones (decimal commas): the records, and what the operator is told once.
TEST(recoversheet, readssheetsasspreadsheetprogramssavethem) {
  const sheetopts told{}, dcomma{nullptr, decimals::comma}, dpoint{nullptr, decimals::point};
  struct {
    std::string sheet;
    sheetopts o;
    const kind& k;
    std::string want, note;  // note: a part of the one note, or empty when there is none
  } cases[] = {
      // Excel, "CSV UTF-8": a byte order mark, CR LF, and formatted empty cells at the right.
      {"\xEF\xBB\xBFitemnr,catagory,desc,price,weight,note0,,\r\n"
       "1,Yarn,\"Merino, 100 g\",6.95,0.25,Soft,,\r\n2,Caf\u00e9,Mug,12.5,0.4,,,\r\n,,,,,,,\r\n",
       told, cat,
       item(1, "Yarn", "Merino, 100 g", 6.95f, 0.25f, {"Soft"}).b +
           item(2, "Caf\x82", "Mug", 12.5f, 0.4f).b,
       ""},
      // Excel, "CSV" on Windows in English settings: Windows-1252.
      {"itemnr,catagory,desc,price,weight\r\n1,Caf\xE9,Cr\xE8me fra\xEE"
       "che,6.95,0.25\r\n",
       told, cat,
       item(1, "Caf\x82",
            "Cr\x8Ame fra\x8C"
            "che",
            6.95f, 0.25f)
           .b,
       "not UTF-8 (its byte 0xE9 starts no UTF-8 character): read as Windows-1252"},
      // Excel, "CSV" in German settings: Windows-1252, semicolons, decimal commas.
      {"itemnr;catagory;desc;price;weight\r\n1;Garn;Wolle, gr\xFCn;6,95;0,25\r\n"
       "2;Zubeh\xF6r;Nadeln;12;1,5E-1\r\n",
       told, cat,
       item(1, "Garn", "Wolle, gr\x81n", 6.95f, 0.25f).b +
           item(2, "Zubeh\x94r", "Nadeln", 12, 0.15f).b,
       "Windows-1252"},
      // Excel, "Unicode Text": UTF-16 with tabs, in English and in German settings.
      {utf16(u"method\tpricea\tweighta\tpriceb\tweightb\r\nPost\u00e9\t3.5\t2\t7\t10\r\n"), told,
       shp, shiprec("Post\x82", 3.5f, 2, 7, 10).b, ""},
      {utf16(u"method\tpricea\tweighta\tpriceb\tweightb\r\nPost\t3\t2,5\t7\t10,25\r\n"), told, shp,
       shiprec("Post", 3, 2.5f, 7, 10.25f).b, ""},
      // UTF-16 with the high byte first, and UTF-16 with no byte order mark.
      {utf16(u"method,pricea,weighta,priceb,weightb\nPost,1,2,3,4\n", false), told, shp,
       shiprec("Post", 1, 2, 3, 4).b, ""},
      {utf16(u"method,pricea,weighta,priceb,weightb\nPost,1,2,3,4\n", true, false), told, shp,
       shiprec("Post", 1, 2, 3, 4).b, ""},
      // LibreOffice, English: UTF-8 without a mark, LF, every text quoted.
      {"\"method\",\"pricea\",\"weighta\",\"priceb\",\"weightb\"\n\"Parcel post\",3.5,2,7,10\n",
       told, shp, shiprec("Parcel post", 3.5f, 2, 7, 10).b, ""},
      // LibreOffice, German: semicolons and decimal commas, texts quoted.
      {"\"paymethod\";\"clearbd\";\"cardfmt\";\"creditlimit\";\"cardfee\"\n"
       "\"Karte; Visa\";1;\"####\";2500;0,35\n",
       told, pay, payrec("Karte; Visa", 1, "####", 2500, 0.35f).b, ""},
      // The decimal sign given: commas in a comma-separated sheet, points with semicolons.
      {"method,pricea,weighta,priceb,weightb\nPost,\"3,5\",2,7,\"1,5e1\"\n", dcomma, shp,
       shiprec("Post", 3.5f, 2, 7, 15).b, ""},
      {"method;pricea;weighta;priceb;weightb\nPost;3.5;2;7;10\n", dpoint, shp,
       shiprec("Post", 3.5f, 2, 7, 10).b, ""},
      // Zero written as zero, and the least subnormal, are stored as they are.
      {"method,pricea,weighta,priceb,weightb\nPost,0e5,-0.000,1e-45,3.4028235e38\n", told, shp,
       shiprec("Post", 0, -0.0f, bitcast<float>(1u), bitcast<float>(0x7F7FFFFFu)).b, ""},
      // Plain English names, in any case, for the fields.
      {"Category;Description;Price;Weight;Note 1\r\nYarn;Skein;6,95;0,25;soft\r\n", told, cat,
       item(1, "Yarn", "Skein", 6.95f, 0.25f, {"", "soft"}).b, ""},
      {"Shipping method,Price A,Weight A,Price B,Weight B\nPost,1,2,3,4\n", told, shp,
       shiprec("Post", 1, 2, 3, 4).b, ""},
      // A point with one or two digits after it is no thousands separator: with semicolons, a
      // decimal point, said once.
      {"method;pricea;weighta;priceb;weightb\nPost;12.9;2,5;7.25;1\nPost;1.5;2;3;4\n", told, shp,
       shiprec("Post", 12.9f, 2.5f, 7.25f, 1).b + shiprec("Post", 1.5f, 2, 3, 4).b,
       "B2 (row 2, column 2, pricea): 12.9 is read with a decimal point"},
      // With tabs, the first number with a point or a comma tells the sign by its last one.
      {"method\tpricea\tweighta\tpriceb\tweightb\nPost\t1\t2\t1.5e1\t2,5\n", told, shp,
       "refused: row 2, column 5: \"2,5\" has a comma", ""},
      {"method\tpricea\tweighta\tpriceb\tweightb\nPost\t1\t2\t1,5\t2.5\n", told, shp,
       "refused: row 2, column 5: \"2.5\" has a point", ""},
      {"method\tpricea\tweighta\tpriceb\tweightb\nPost\t1,234.5\t2\t3\t4\n", told, shp,
       "refused: row 2, column 2: \"1,234.5\" has a comma", ""},
      {"method\tpricea\tweighta\tpriceb\tweightb\nPost\t1.234,5\t2\t3\t4\n", told, shp,
       "refused: row 2, column 2: \"1.234,5\" has a point", ""},
      // The shop numbers items by their order: a sheet sorted by price says so, once.
      {"itemnr,catagory,desc,price,weight\n17,a,b,1,2\n3,c,d,5,6\n1,e,f,9,9\n", told, cat,
       item(1, "a", "b", 1, 2).b + item(2, "c", "d", 5, 6).b + item(3, "e", "f", 9, 9).b,
       "row 2: itemnr 17 is not the item's place in the sheet"},
      {"itemnr,catagory,desc,price,weight\n1,a,b,1,2\n,c,d,5,6\n3,e,f,9,9\n", told, cat,
       item(1, "a", "b", 1, 2).b + item(2, "c", "d", 5, 6).b + item(3, "e", "f", 9, 9).b, ""},
  };
  for (const auto& c : cases) {
    sheetrecovered u = recoversheet(c.sheet, c.o, "sheet.csv");
    if (c.want.starts_with("refused: ")) {
      ASSERT_FALSE(u.no.empty()) << c.sheet;
      EXPECT_EQ(records(c.sheet, nullptr, c.k).substr(0, c.want.size()), c.want);
      continue;
    }
    ASSERT_TRUE(u.no.empty()) << c.sheet << "\nrefused: row " << u.no[0].row << ", column "
                              << u.no[0].column << ": " << u.no[0].why;
    EXPECT_EQ(compiled(c.k.compilepass, u.text), c.want) << c.sheet;
    if (c.note.empty()) {
      EXPECT_EQ(u.notes.size(), 0u) << c.sheet;
    } else {
      ASSERT_EQ(u.notes.size(), 1u) << c.sheet;
      EXPECT_NE(u.notes[0].find(c.note), std::string::npos) << u.notes[0];
    }
  }
}

// Past 32767 an item's place is its row's, or that number in 16 bits as the table shows it:
// neither is told as a place that is not the item's.
TEST(recoversheet, takesplacespast32767) {
  for (const char* last : {"32768", "-32768"}) {
    std::string sheet = "itemnr,catagory,desc,price,weight\n";
    for (int i = 1; i < 32768; ++i) sheet += std::to_string(i) + ",a,b,1,2\n";
    sheet += std::string(last) + ",a,b,1,2\n";
    sheetrecovered u = recoversheet(sheet, sheetopts{&cat}, "big.csv");
    ASSERT_TRUE(u.no.empty()) << last;
    EXPECT_EQ(u.notes.size(), 0u) << last << ": " << (u.notes.empty() ? "" : u.notes[0]);
  }
}

// What a spreadsheet program lets through and no control file gives as it was meant.
TEST(recoversheet, refusesnumbersandnamesthatwouldchangesilently) {
  const std::string shphead = "method,pricea,weighta,priceb,weightb\n";
  struct {
    std::string sheet;
    decimals sign;
    std::size_t column;
    std::string why;  // a part of the reason
  } cases[] = {
      {"method;pricea;weighta;priceb;weightb\nPost;6.950;2;3;4\n", decimals::told, 2,
       "\"6.950\" has a point: where numbers have decimal commas a point is a thousands separator"},
      {"method;pricea;weighta;priceb;weightb\nPost;6.95;2;3;4\n", decimals::comma, 2,
       "\"6.95\" has a point"},
      {"method;pricea;weighta;priceb;weightb\nPost;1.234,50;2;3;4\n", decimals::told, 2,
       "or use --decimal-point"},
      {shphead + "Post,\"1,234.5\",2,3,4\n", decimals::told, 2, "\"1,234.5\" has a comma"},
      {shphead + "Post,\"6,95\",2,3,4\n", decimals::point, 2, "or use --decimal-comma"},
      {"method;pricea;weighta;priceb;weightb\nPost;1 234,50;2;3;4\n", decimals::told, 2,
       "\"1 234,50\" has a thousands separator"},
      {"method;pricea;weighta;priceb;weightb\nPost;1\u00a0234;2;3;4\n", decimals::told, 2,
       "has a thousands separator"},
      {"paymethod;clearbd;cardfmt;creditlimit;cardfee\nVisa;1.000;;1;2\n", decimals::told, 2,
       "\"1.000\" has a point"},
      {shphead + "Post,1e40,2,3,4\n", decimals::told, 2,
       "\"1e40\" is beyond the largest real, 3.4028235e38, and would be stored as infinity"},
      {shphead + "Post,1,-1e-50,3,4\n", decimals::told, 3,
       "\"-1e-50\" is below the smallest real, 1e-45, and would be stored as 0"},
      {shphead + "Post,1,2,3.5e38,4\n", decimals::told, 4, "stored as infinity"},
      // Names a letter or two away from a field's are taken for slips.
      {"itemnr,CATAGROY,desc,price,weight\n", decimals::told, 2,
       "it names no field of VARNOOK.CAT (did you mean catagory?)"},
      {"catagory,desc,price,wieght\n", decimals::told, 4, "(did you mean weight?)"},
      {"categry,descr,prise,wieght\n", decimals::told, 1, "(did you mean category?)"},
      {"method,pricea,weighta,priceb,weightb,colour\n", decimals::told, 6,
       "it names no field of VARNOOK.SHP"},
      // A column with no name may hold no data.
      {"method,pricea,weighta,,priceb,weightb\nPost,1,2,x,3,4\n", decimals::told, 4,
       "it holds data, but its column has no name"},
  };
  for (const auto& c : cases) {
    sheetrecovered u = recoversheet(c.sheet, sheetopts{nullptr, c.sign}, "sheet.csv");
    ASSERT_FALSE(u.no.empty()) << c.sheet;
    EXPECT_EQ(u.no[0].column, c.column) << c.sheet;
    EXPECT_NE(u.no[0].why.find(c.why), std::string::npos) << u.no[0].why;
  }
  // A name far from every field's has no suggestion.
  sheetrecovered far = recoversheet("method,pricea,weighta,priceb,weightb,colour\n", {}, "s.csv");
  ASSERT_FALSE(far.no.empty());
  EXPECT_EQ(far.no[0].why.find("did you mean"), std::string::npos) << far.no[0].why;
}

TEST(recoversheet, refusesnamingrowandcolumn) {
  const std::string shphead = "method,pricea,weighta,priceb,weightb\n";
  struct {
    std::string sheet;
    const kind* type;
    std::size_t row, column;
    std::string name, why;  // why: a part of the reason
  } cases[] = {
      {shphead + "Post,1,2,3,4\nCaf\u00e9 \u20ac,1,2,3,4\n", nullptr, 3, 1, "method",
       "\u20ac (U+20AC), which code page 437 has no character for"},
      // UTF-8 told by its first character beyond ASCII; a later byte that is not UTF-8.
      {shphead + "Caf\u00e9,1,2,3,4\nPost\xE9,1,2,3,4\n", nullptr, 3, 1, "method",
       "the byte 0xE9, which is not UTF-8"},
      {shphead + std::string("P\0st,1,2,3,4\n", 12), nullptr, 2, 1, "method", "a NUL"},
      {shphead + std::string(51, 'm') + ",1,2,3,4\n", nullptr, 2, 1, "method",
       "51 characters long, and method holds at most 50"},
      {shphead + "&Post,1,2,3,4\n", nullptr, 2, 1, "method", "starts with \"&\""},
      {shphead + "*Post,1,2,3,4\n", nullptr, 2, 1, "method", "starts with \"*\""},
      {shphead + ";Post,1,2,3,4\n", nullptr, 2, 1, "method", "starts with \";\""},
      {shphead + "\"Po\nst\",1,2,3,4\n", nullptr, 2, 1, "method", "line feed"},
      {shphead + "\"Po\r\nst\",1,2,3,4\n", nullptr, 2, 1, "method", "carriage return"},
      {shphead + "Po\u2192st,1,2,3,4\n", nullptr, 2, 1, "method", "Ctrl-Z"},
      {shphead + "Post,1,2,3,4x\n", nullptr, 2, 5, "weightb", "\"4x\" is not wholly a number"},
      // Columns in another order than the record's: the sheet's own column is named.
      {"weightb,method,pricea,weighta,priceb\n4x,Post,1,2,3\n", nullptr, 2, 1, "weightb",
       "\"4x\" is not wholly a number"},
      {shphead + "Post,1,,3,4\n", nullptr, 2, 3, "weighta", "empty, where a number is needed"},
      {shphead + "Post,1,2,\"1,5\",4\n", nullptr, 2, 4, "priceb", "\"1,5\" has a comma"},
      {shphead + "Post,1,2,0x10,4\n", nullptr, 2, 4, "priceb", "not wholly a number"},
      {shphead + "Post,1,2,3,nan(0x7FA00000)\n", nullptr, 2, 5, "weightb",
       "a NaN other than nan and -nan"},
      {"paymethod,clearbd,cardfmt,creditlimit,cardfee\nVisa,32768,,1,2\n", nullptr, 2, 2, "clearbd",
       "32768, beyond the 16 bits of clearbd"},
      {"paymethod,clearbd,cardfmt,creditlimit,cardfee\nVisa,1.0,,1,2\n", nullptr, 2, 2, "clearbd",
       "\"1.0\" is not wholly an integer"},
      {shphead + "Post,1,2,3\n", nullptr, 2, 0, "", "4 cells, and the header row 5"},
      {shphead + "Post,1,2,3,4,x\n", nullptr, 2, 6, "", "holds data, but its column has no name"},
      {shphead + "\nPost,1,2,3,4\n", nullptr, 2, 0, "", "empty"},
      {"method,pricea,weighta,priceb,weightb,price\n", nullptr, 1, 6, "price",
       "names no field of VARNOOK.SHP"},
      {"method,pricea,weighta,priceb,pricea\n", nullptr, 1, 5, "pricea", "same field"},
      {"itemnr,catagory,desc,price,weight,ITEMNR\n", nullptr, 1, 6, "ITEMNR", "same field"},
      {"catagory,desc,price\n", nullptr, 1, 0, "", "no weight column"},
      {"name,cost\n", nullptr, 1, 0, "", "use --type"},
      {"name,cost\n", &pay, 1, 1, "name", "names no field of VARNOOK.PAY"},
      {"\r\n\r\n", nullptr, 0, 0, "", "no header row"},
      {shphead + "\"Post,1,2,3,4\n", nullptr, 2, 1, "", "never closed"},
      {shphead + "\"Post\"x,1,2,3,4\n", nullptr, 2, 1, "", "followed by more than"},
      // Each fault of a sheet's text said as what it is.
      {utf16(u"method,pricea,weighta,priceb,weightb\nPost\xD800,1,2,3,4\n"), nullptr, 2, 0, "",
       "its UTF-16 holds the surrogate 0xD800 without its pair"},
      {utf16(u"method,pricea,weighta,priceb,weightb\nPost,1,2,3,4\n") + "x", nullptr, 3, 0, "",
       "it is UTF-16, but its last byte stands alone"},
      {"method,pricea,weighta,priceb,weightb\rPost,1,2,3,4\r", nullptr, 1, 5, "",
       "a carriage return alone ends a line here"},
  };
  for (const auto& c : cases) {
    sheetrecovered u = recoversheet(c.sheet, sheetopts{c.type}, "sheet.csv");
    ASSERT_FALSE(u.no.empty()) << c.sheet;
    EXPECT_EQ(u.text, "") << c.sheet;
    EXPECT_EQ(u.no[0].row, c.row) << c.sheet;
    EXPECT_EQ(u.no[0].column, c.column) << c.sheet;
    EXPECT_EQ(u.no[0].name, c.name) << c.sheet;
    EXPECT_NE(u.no[0].why.find(c.why), std::string::npos) << u.no[0].why;
  }
}

// A sheet is read in pieces of whatever size its source gives: a byte order mark, a UTF-16
// pair, a UTF-8 character, a CR LF or a doubled quote split between two reads reads the same.
TEST(recoversheet, namesthefaultsofeverycellinonerun) {
  const std::string head = "method,pricea,weighta,priceb,weightb\n";
  sheetrecovered u = recoversheet(head + "Post,x,2,3,4\nPost,1,2,3\n\nPost,1,y,3,z\n", {}, "s.csv");
  struct {
    std::uint64_t row;
    std::size_t column;
  } want[] = {{2, 2}, {3, 0}, {4, 0}, {5, 3}, {5, 5}};
  ASSERT_EQ(u.no.size(), std::size(want));
  EXPECT_EQ(u.faults, std::size(want));
  EXPECT_EQ(u.text, "");
  for (std::size_t i = 0; i < std::size(want); ++i) {
    EXPECT_EQ(u.no[i].row, want[i].row) << i;
    EXPECT_EQ(u.no[i].column, want[i].column) << i;
  }
  // A long sheet of faults: the first are kept, all are counted.
  std::string many = head;
  for (int i = 0; i < 100; ++i) many += "Post,1,2,3,x\n";
  u = recoversheet(many, {}, "s.csv");
  EXPECT_EQ(u.faults, 100u);
  ASSERT_EQ(u.no.size(), shownfaults);
  EXPECT_EQ(u.no.back().row, shownfaults + 1);
  EXPECT_EQ(where(u.no.back()), "E21 (row 21, column 5, weightb): ");
  for (auto [c, name] : {std::pair<std::size_t, std::string>{1, "A"},
                         {26, "Z"},
                         {27, "AA"},
                         {52, "AZ"},
                         {53, "BA"},
                         {702, "ZZ"},
                         {703, "AAA"}})
    EXPECT_EQ(columnname(c), name) << c;
}

TEST(recoversheet, readsthesamewhateverthereadsizes) {
  struct text final : textsink {
    bool put(std::string_view s) override {
      all += s;
      return true;
    }
    std::string all;
  };
  auto piecewise = [](const std::string& sheet, std::size_t step) {
    stepsource check(sheet, stepsource::npos, step), again(sheet, stepsource::npos, step);
    sheetrun first = recoversheet(check, {}, "s.csv");
    if (!first.no.empty()) return "refused: " + first.no[0].why;
    text out;
    recoversheet(again, {}, "s.csv", &out, first.records);
    return out.all;
  };
  const std::string rows = "\"Caf\u00e9 \"\"\u2500\"\"\",1,2,3,4\r\nPost,1,2,3,4\r\n";
  const std::string sheets[] = {
      "\xEF\xBB\xBFmethod,pricea,weighta,priceb,weightb\r\n" + rows,
      "method;pricea;weighta;priceb;weightb\r\nPaket \xFC"
      "ber Nacht;9,75;5;18,5;20\r\n",
      utf16(u"method\tpricea\tweighta\tpriceb\tweightb\r\nPost \U0001F600\t1\t2\t3\t4\r\n"),
      utf16(u"method\tpricea\tweighta\tpriceb\tweightb\r\nCaf\u00e9\t1\t2\t3\t4\r\n", false),
  };
  for (const std::string& sheet : sheets) {
    const std::string whole = piecewise(sheet, stepsource::npos);
    // Only the character beyond code page 437 is refused; the pair that gives it is read whole.
    EXPECT_EQ(whole.starts_with("refused"), sheet == sheets[2]) << whole;
    EXPECT_EQ(sheet == sheets[2], whole.find("(U+1F600)") != std::string::npos) << whole;
    for (std::size_t step : {1, 2, 3, 5}) EXPECT_EQ(piecewise(sheet, step), whole) << step;
  }
}

// A number cell has the value that vcompile gives its text on a control-file line: so one that
// no line holds whole is refused, as vcompile would read it cut: the first cell below as 1,
// then "e5" as a line of its own, where the cell says 1e+05.
TEST(recoversheet, numbersnolineholdsarerefused) {
  const std::string shphead = "method,pricea,weighta,priceb,weightb\n";
  const std::string payhead = "paymethod,clearbd,cardfmt,creditlimit,cardfee\n";
  const std::string cut = "1." + std::string(77, '0') + "e5";  // 81 characters
  const std::string integer = std::string(80, '0') + "1";      // 81 characters
  struct {
    std::string sheet;
    std::size_t column;
    std::string name, why;
  } cases[] = {
      {shphead + "Post,1,2,3," + cut + "\n", 5, "weightb", "a number of 81 characters"},
      {payhead + "Visa," + integer + ",,1,2\n", 2, "clearbd", "a number of 81 characters"},
  };
  for (const auto& c : cases) {
    sheetrecovered u = recoversheet(c.sheet, sheetopts{}, "sheet.csv");
    ASSERT_FALSE(u.no.empty()) << c.name;
    EXPECT_EQ(u.text, "");
    EXPECT_EQ(u.no[0].row, 2u);
    EXPECT_EQ(u.no[0].column, c.column);
    EXPECT_EQ(u.no[0].name, c.name);
    EXPECT_NE(u.no[0].why.find(c.why), std::string::npos) << u.no[0].why;
    EXPECT_NE(u.no[0].why.find("at most 78"), std::string::npos) << u.no[0].why;
  }
  // A cell of 0.1 written with 100,001 zeros after the point is refused with its row, which is
  // longer than a sheet's row may be.
  const std::string deep = "0." + std::string(100001, '0') + "1e100001";
  const sheetrecovered u =
      recoversheet(shphead + "Post,\t" + deep + " ,2,3,4\n", sheetopts{}, "sheet.csv");
  ASSERT_FALSE(u.no.empty());
  EXPECT_EQ(u.text, "");
  EXPECT_EQ(u.no[0].row, 2u);
  EXPECT_NE(u.no[0].why.find("longer than"), std::string::npos) << u.no[0].why;
  // The longest that a line holds whole gives what that line compiles to.
  const std::string real = "1." + std::string(74, '0') + "e5", whole = std::string(77, '0') + "7";
  ASSERT_EQ(real.size(), 78u);
  EXPECT_EQ(records(shphead + "Post,1,2,3," + real + "\n", nullptr, shp),
            compiled(shp.compilepass, "Post\n1\n2\n3\n" + real + "\n&\n"));
  EXPECT_EQ(records(shphead + "Post,1,2,3," + real + "\n", nullptr, shp),
            shiprec("Post", 1, 2, 3, 1e5f).b);
  EXPECT_EQ(records(payhead + "Visa," + whole + ",,1,2\n", nullptr, pay),
            compiled(pay.compilepass, "Visa\n" + whole + "\n\n1\n2\n&\n"));
  EXPECT_EQ(records(payhead + "Visa," + whole + ",,1,2\n", nullptr, pay),
            payrec("Visa", 7, "", 1, 2).b);
}

// Every byte a control file can carry in a text, spread over the texts of catalog items.
TEST(recoversheet, everycarriablebytesurvivesthewayround) {
  const std::string bytes = everytextbyte();
  ASSERT_EQ(records(csv(cat, bytes), nullptr, cat), bytes);
}

TEST(recoversheet, roundtripstheexamples) {
  for (const kind& k : kinds) {
    std::ifstream in(std::string(EXAMPLES "/") + std::string(k.compilepass.ctl), std::ios::binary);
    std::string bytes = compiled(k.compilepass, {std::istreambuf_iterator<char>(in), {}});
    ASSERT_FALSE(bytes.empty()) << k.compilepass.ctl;
    EXPECT_EQ(records(csv(k, bytes), nullptr, k), bytes) << k.compilepass.ctl;
  }
}

}  // namespace

}  // namespace varnook
