#include "vdump/sheet.h"

#include <gtest/gtest.h>

#include <bit>
#include <fstream>
#include <iterator>
#include <limits>
#include <string>

#include "common/kinds.h"
#include "tests/support/compiled.h"
#include "tests/support/image.h"
#include "vdump/csv.h"

namespace varnook {

namespace {

const kind& cat = kinds[0];
const kind& pay = kinds[1];
const kind& shp = kinds[2];

// The records that the control file made from a sheet compiles to, or a note of the refusal.
std::string records(std::string_view sheet, const kind* type, const kind& k) {
  unsheeted u = unsheet(sheet, type, "sheet.csv");
  if (u.no)
    return "refused: row " + std::to_string(u.no->row) + ", column " +
           std::to_string(u.no->column) + ": " + u.no->why;
  return compiled(k.p, u.text);
}

TEST(unsheet, takesaspreadsheetshabits) {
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
       payrec("Visa", -32768, "##", inf, std::bit_cast<float>(0xFFC00000u)).b},
      // The kind told by --type; a header row alone is a file of no records.
      {"method,pricea,weighta,priceb,weightb\r\n", &shp, shp, ""},
      {"method,priceb,weightb,pricea,weighta\nPost,3,4,+1,2\n", &shp, shp,
       shiprec("Post", 1, 2, 3, 4).b},
  };
  for (const auto& c : cases) EXPECT_EQ(records(c.sheet, c.type, c.k), c.want) << c.sheet;
}

TEST(unsheet, refusesnamingrowandcolumn) {
  const std::string shphead = "method,pricea,weighta,priceb,weightb\n";
  struct {
    std::string sheet;
    const kind* type;
    std::size_t row, column;
    std::string name, why;  // why: a part of the reason
  } cases[] = {
      {shphead + "Post,1,2,3,4\nCaf\u00e9 \u20ac,1,2,3,4\n", nullptr, 3, 1, "method",
       "\u20ac (U+20AC), which code page 437 has no character for"},
      {shphead + "Post\xE9,1,2,3,4\n", nullptr, 2, 1, "method",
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
      {shphead + "Post,1,,3,4\n", nullptr, 2, 3, "weighta", "empty, where a number is needed"},
      {shphead + "Post,1,2,\"1,5\",4\n", nullptr, 2, 4, "priceb", "\"1,5\" is not wholly"},
      {shphead + "Post,1,2,0x10,4\n", nullptr, 2, 4, "priceb", "not wholly a number"},
      {shphead + "Post,1,2,3,nan(0x7FA00000)\n", nullptr, 2, 5, "weightb",
       "a NaN other than nan and -nan"},
      {"paymethod,clearbd,cardfmt,creditlimit,cardfee\nVisa,32768,,1,2\n", nullptr, 2, 2, "clearbd",
       "32768, beyond the 16 bits of clearbd"},
      {"paymethod,clearbd,cardfmt,creditlimit,cardfee\nVisa,1.0,,1,2\n", nullptr, 2, 2, "clearbd",
       "\"1.0\" is not wholly an integer"},
      {shphead + "Post,1,2,3\n", nullptr, 2, 0, "", "4 cells, and the header row 5"},
      {shphead + "\nPost,1,2,3,4\n", nullptr, 2, 0, "", "empty"},
      {"method,pricea,weighta,priceb,weightb,price\n", nullptr, 1, 6, "price",
       "names no field of VARNOOK.SHP"},
      {"method,pricea,weighta,priceb,pricea\n", nullptr, 1, 5, "pricea", "same name"},
      {"itemnr,catagory,desc,price,weight,ITEMNR\n", nullptr, 1, 6, "ITEMNR", "same name"},
      {"catagory,desc,price\n", nullptr, 1, 0, "", "no weight column"},
      {"name,cost\n", nullptr, 1, 0, "", "use --type"},
      {"name,cost\n", &pay, 1, 1, "name", "names no field of VARNOOK.PAY"},
      {"\r\n\r\n", nullptr, 0, 0, "", "no header row"},
      {shphead + "\"Post,1,2,3,4\n", nullptr, 2, 1, "", "never closed"},
      {shphead + "\"Post\"x,1,2,3,4\n", nullptr, 2, 1, "", "followed by more than"},
  };
  for (const auto& c : cases) {
    unsheeted u = unsheet(c.sheet, c.type, "sheet.csv");
    ASSERT_TRUE(u.no) << c.sheet;
    EXPECT_EQ(u.text, "") << c.sheet;
    EXPECT_EQ(u.no->row, c.row) << c.sheet;
    EXPECT_EQ(u.no->column, c.column) << c.sheet;
    EXPECT_EQ(u.no->name, c.name) << c.sheet;
    EXPECT_NE(u.no->why.find(c.why), std::string::npos) << u.no->why;
  }
}

// Every byte a control file can carry in a text, spread over the texts of catalog items.
TEST(unsheet, everycarriablebytesurvivesthewayround) {
  std::string all;
  for (int b = 1; b < 256; ++b)
    if (b != '\n' && b != '\r' && b != 26) all += static_cast<char>(b);
  // A text from bytes, its first byte one that does not close the item or make a comment.
  auto text = [](std::string t) {
    if (t[0] == '&' || t[0] == '*' || t[0] == ';') t[0] = 'x';
    return t;
  };
  std::string bytes;
  for (std::size_t at = 0, nr = 1; at < all.size(); at += 60, ++nr) {
    std::string t = all.substr(at, 60);
    bytes += item(static_cast<std::int16_t>(nr), text(t.substr(0, 20)), text(t), 1, 2,
                  {text(t), "", text(t.substr(7))})
                 .b;
  }
  ASSERT_EQ(records(csv(cat, bytes), nullptr, cat), bytes);
}

TEST(unsheet, roundtripstheexamples) {
  for (const kind& k : kinds) {
    std::ifstream in(std::string(EXAMPLES "/") + std::string(k.p.ctl), std::ios::binary);
    std::string bytes = compiled(k.p, {std::istreambuf_iterator<char>(in), {}});
    ASSERT_FALSE(bytes.empty()) << k.p.ctl;
    EXPECT_EQ(records(csv(k, bytes), nullptr, k), bytes) << k.p.ctl;
  }
}

}  // namespace

}  // namespace varnook
