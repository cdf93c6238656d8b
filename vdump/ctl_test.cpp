#include "vdump/ctl.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "common/kinds.h"
#include "core/bitcast.h"
#include "core/passes.h"
#include "tests/support/compiled.h"
#include "tests/support/image.h"

namespace varnook {

namespace {

const kind& cat = kinds[0];
const kind& pay = kinds[1];
const kind& shp = kinds[2];

TEST(recover, writesthelinesofeachrecord) {
  std::string bytes = payrec("Visa", -1, "#### ####", 2500, 0.35f).b +
                      payrec("Cheque", 0, "", -0.0f, bitcast<float>(0xFFC00000u)).b;
  recovered r = recover(pay, bytes, "old/VARNOOK\n.PAY");
  ASSERT_FALSE(r.no) << r.no->why;
  EXPECT_EQ(r.text,
            "; PAYMETH.CTL, recovered by vdump from old/VARNOOK?.PAY: 2 records.\n"
            "; Each record: paymethod, clearbd, cardfmt, creditlimit, cardfee; \"&\" closes it.\n"
            "Visa\n-1\n#### ####\n2500\n0.35\n&\n"
            "Cheque\n0\n\n-0\n-NAN\n&\n");
}

TEST(recover, leavesouttrailingemptynotesonly) {
  std::string bytes = item(1, "Yarn", "Skein", 6.95f, 0, {"", "washable"}).b +
                      item(2, "", "", std::numeric_limits<float>::infinity(), 1e-45f).b;
  recovered r = recover(cat, bytes, "VARNOOK.CAT");
  ASSERT_FALSE(r.no) << r.no->why;
  EXPECT_EQ(r.text.substr(r.text.find("\nYarn") + 1),
            "Yarn\nSkein\n6.95\n0\n\nwashable\n&\n\n\n+INF\n1e-45\n&\n");
}

TEST(recover, refuseswhatnocontrolfilecangive) {
  auto withbyte = [](image r, std::size_t off, char c) {
    r.b[off] = c;
    return r.b;
  };
  const std::string ok = item(1, "Yarn", "Skein", 1, 2).b;
  struct {
    const kind& k;
    std::string bytes;
    std::uint64_t record;
    std::string field, why;  // why: a part of the reason
  } cases[] = {
      {cat, ok + withbyte(item(2, "Yarn", "Skein", 1, 2), 61 + 10, 'x'), 2, "catagory",
       "bytes after the NUL"},
      {cat, withbyte(item(1, std::string(20, 'c'), "d", 1, 2), 61 + 20, 'x'), 1, "catagory",
       "last byte is not a NUL"},
      {pay, withbyte(payrec("Visa", 1, "", 0, 0), 60, 'x'), 1, "paymethod", "bytes after the NUL"},
      {pay, withbyte(payrec("Visa", 1, "####", 0, 0), 63 + 30, 'x'), 1, "cardfmt",
       "bytes after the NUL"},
      {shp, withbyte(shiprec("Post", 1, 2, 3, 4), 50, 'x'), 1, "method", "bytes after the NUL"},
      {cat, ok + item(2, "Yarn", "&Skein", 1, 2).b, 2, "desc", "starts with \"&\""},
      {cat, item(1, "Yarn", "Skein", 1, 2, {"ok", "*note"}).b, 1, "note1", "starts with \"*\""},
      {shp, shiprec(";Post", 1, 2, 3, 4).b, 1, "method", "starts with \";\""},
      {pay, payrec("Vi\nsa", 1, "", 0, 0).b, 1, "paymethod", "line feed"},
      {pay, payrec("Visa", 1, "##\r##", 0, 0).b, 1, "cardfmt", "carriage return"},
      {cat, item(1, "Yarn", "Skein\x1a", 1, 2).b, 1, "desc", "Ctrl-Z"},
      {shp, shiprec("Post", 1, 2, 3, bitcast<float>(0x7FA00000u)).b, 1, "weightb", "0x7FA00000"},
      {cat, item(1, "Yarn", "Skein", bitcast<float>(0xFFC00001u), 2).b, 1, "price", "0xFFC00001"},
      {cat, ok + item(3, "Yarn", "Skein", 1, 2).b, 2, "itemnr", "is 3, not 2"},
      {cat, item(0, "Yarn", "Skein", 1, 2).b, 1, "itemnr", "is 0, not 1"},
      {cat, ok + ok.substr(0, 457), 2, "", "not a whole number of 458-byte records"},
      {pay, std::string(101, '\0'), 1, "", "not a whole number of 102-byte records"},
  };
  for (const auto& c : cases) {
    recovered r = recover(c.k, c.bytes, "FILE");
    ASSERT_TRUE(r.no) << c.why;
    EXPECT_EQ(r.text, "") << c.why;
    EXPECT_EQ(r.no->record, c.record) << c.why;
    EXPECT_EQ(r.no->field, c.field) << c.why;
    EXPECT_NE(r.no->why.find(c.why), std::string::npos) << r.no->why;
  }
}

TEST(recover, roundtripstheexamples) {
  for (const kind& k : kinds) {
    std::ifstream in(std::string(EXAMPLES "/") + std::string(k.compilepass.ctl), std::ios::binary);
    std::string bytes = compiled(k.compilepass, {std::istreambuf_iterator<char>(in), {}});
    ASSERT_FALSE(bytes.empty()) << k.compilepass.ctl;
    recovered r = recover(k, bytes, k.compilepass.out);
    ASSERT_FALSE(r.no) << k.compilepass.ctl << ": " << r.no->why;
    EXPECT_EQ(compiled(k.compilepass, r.text), bytes) << k.compilepass.ctl;
  }
}

}  // namespace

}  // namespace varnook
