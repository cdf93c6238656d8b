#include "vdump/ctl.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "common/kinds.h"
#include "core/bitcast.h"
#include "core/passes.h"
#include "platform/threaded.h"
#include "tests/support/compiled.h"
#include "tests/support/dumped.h"
#include "tests/support/image.h"

namespace varnook {

namespace {

// The tests depend on the order of the table: of these three, only the first has an itemnr and
// notes.
const kind& cat = kinds[0];
const kind& pay = kinds[1];
const kind& shp = kinds[2];

TEST(recover, writesthelinesofeachrecord) {
  std::string bytes = payrec("Visa", -1, "#### ####", 2500, 0.35f).b +
                      payrec("Cheque", 0, "", -0.0f, bitcast<float>(0xFFC00000u)).b;
  textrecovered r = recover(pay, bytes, "old/VARNOOK\n.PAY");
  ASSERT_FALSE(r.no) << r.no->why;
  EXPECT_EQ(r.text,
            "; PAYMETH.CTL, recovered by vdump from old/VARNOOK?.PAY: 2 records.\n"
            "; Each record: paymethod, clearbd, cardfmt, creditlimit, cardfee; \"&\" closes it.\n"
            "Visa\n-1\n#### ####\n2500\n0.35\n&\n"
            "Cheque\n0\n\n-0\n-NAN\n&\n");
}

// A file whose size is known is read once, and what is given out is the same as from bytes in
// memory; held or not, nothing is given out for a file refused.
TEST(recover, readsthefileonce) {
  struct counted final : recordbytes {
    explicit counted(std::string_view b) : bytes(b) {}
    std::unique_ptr<source> open() override {
      ++opens;
      return std::make_unique<memsource>(bytes);
    }
    std::string_view name() const override { return "VARNOOK.PAY"; }
    std::int64_t size() const override { return static_cast<std::int64_t>(bytes.size()); }
    std::string_view bytes;
    int opens = 0;
  };
  const std::string good = payrec("Visa", -1, "#### ####", 2500, 0.35f).b,
                    bad = good + payrec("Bad\nline", 0, "", 1, 1).b;
  for (bool held : {true, false}) {
    counted in(good);
    stringsink out;
    recovered r = recover(pay, in, out, held);
    EXPECT_FALSE(r.no) << held;
    EXPECT_EQ(in.opens, 1) << held;
    EXPECT_EQ(out.text, recover(pay, good, "VARNOOK.PAY").text) << held;
    counted refused(bad);
    stringsink none;
    r = recover(pay, refused, none, held);
    ASSERT_TRUE(r.no) << held;
    EXPECT_EQ(r.no->record, 2u);
    if (held) {
      EXPECT_EQ(none.text, "");
    }
  }
}

TEST(recover, leavesouttrailingemptynotesonly) {
  std::string bytes = item(1, "Yarn", "Skein", 6.95f, 0, {"", "washable"}).b +
                      item(2, "", "", std::numeric_limits<float>::infinity(), 1e-45f).b;
  textrecovered r = recover(cat, bytes, "VARNOOK.CAT");
  ASSERT_FALSE(r.no) << r.no->why;
  EXPECT_EQ(r.text.substr(r.text.find("\nYarn") + 1),
            "Yarn\nSkein\n6.95\n0\n\nwashable\n&\n\n\n+INF\n1e-45\n&\n");
}

// Past 32767 the numbers go on from -32768, and a refusal says which place it means.
TEST(recover, numbersitemspast32767) {
  std::string bytes;
  for (int i = 1; i <= 32768; ++i) bytes += item(static_cast<std::int16_t>(i), "a", "b", 1, 2).b;
  EXPECT_FALSE(recover(cat, bytes, "VARNOOK.CAT").no);
  bytes += item(5, "a", "b", 1, 2).b;
  textrecovered r = recover(cat, bytes, "VARNOOK.CAT");
  ASSERT_TRUE(r.no);
  EXPECT_EQ(r.no->record, 32769u);
  EXPECT_EQ(r.no->why,
            "it is 5, not -32767 (32769 in 16 bits): records are numbered from 1 in file order");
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
      // In the last byte only, after a short text and after none.
      {cat, withbyte(item(1, "Yarn", "Skein", 1, 2), 61 + 20, 'x'), 1, "catagory",
       "bytes after the NUL"},
      {cat, withbyte(item(1, "Yarn", "", 1, 2), 60, 'x'), 1, "desc", "bytes after the NUL"},
      {pay, withbyte(payrec("Visa", 1, "####", 0, 0), 63 + 30, 'x'), 1, "cardfmt",
       "bytes after the NUL"},
      {shp, withbyte(shiprec("Post", 1, 2, 3, 4), 50, 'x'), 1, "method", "bytes after the NUL"},
      {cat, ok + item(2, "Yarn", "&Skein", 1, 2).b, 2, "desc", "starts with \"&\""},
      {cat, item(1, "Yarn", "Skein", 1, 2, {"ok", "*note"}).b, 1, "note1", "starts with \"*\""},
      {shp, shiprec(";Post", 1, 2, 3, 4).b, 1, "method", "starts with \";\""},
      {pay, payrec("Vi\nsa", 1, "", 0, 0).b, 1, "paymethod", "line feed"},
      {pay, payrec("Visa", 1, "##\r##", 0, 0).b, 1, "cardfmt", "carriage return"},
      {cat, item(1, "Yarn", "Skein\x1a", 1, 2).b, 1, "desc", "Ctrl-Z"},
      // Past the first eight bytes of a text, and in the middle of eight.
      {cat, item(1, "Yarn", "Merino wool\nskein, 100 g", 1, 2).b, 1, "desc", "line feed"},
      {cat, item(1, "Yarn", "Merino wool skein, 10\x1a g", 1, 2).b, 1, "desc", "Ctrl-Z"},
      {shp, shiprec("Post", 1, 2, 3, bitcast<float>(0x7FA00000u)).b, 1, "weightb", "0x7FA00000"},
      {cat, item(1, "Yarn", "Skein", bitcast<float>(0xFFC00001u), 2).b, 1, "price", "0xFFC00001"},
      {cat, ok + item(3, "Yarn", "Skein", 1, 2).b, 2, "itemnr", "is 3, not 2"},
      {cat, item(0, "Yarn", "Skein", 1, 2).b, 1, "itemnr", "is 0, not 1"},
      {cat, ok + ok.substr(0, 457), 2, "", "not a whole number of 458-byte records"},
      {pay, std::string(101, '\0'), 1, "", "not a whole number of 102-byte records"},
  };
  for (const auto& c : cases) {
    textrecovered r = recover(c.k, c.bytes, "FILE");
    ASSERT_TRUE(r.no) << c.why;
    EXPECT_EQ(r.text, "") << c.why;
    EXPECT_EQ(r.no->record, c.record) << c.why;
    EXPECT_EQ(r.no->field, c.field) << c.why;
    EXPECT_NE(r.no->why.find(c.why), std::string::npos) << r.no->why;
  }
}

// Texts ending at, before and after each eight bytes and at the end of their field, and texts
// with bytes below 27 that a line may hold, are given as they are.
TEST(recover, givestextsofeverylength) {
  std::string bytes;
  std::int16_t nr = 0;
  for (const std::string& desc :
       {std::string(), std::string("a"), std::string(7, 'd'), std::string(8, 'd'),
        std::string(9, 'd'), std::string(59, 'd'), std::string(60, 'd'), std::string("tab\there"),
        std::string("\x01 bell\x07 \x19"), std::string(58, 'd') + "\x1b"})
    bytes += item(++nr, std::string(20, 'c'), desc, 1, 2, {desc, "x"}).b;
  textrecovered r = recover(cat, bytes, "VARNOOK.CAT");
  ASSERT_FALSE(r.no) << r.no->why;
  EXPECT_EQ(compiled(cat.compilepass, r.text), bytes);
  EXPECT_NE(r.text.find("\ntab\there\n"), std::string::npos);
}

// More records between their lines and their compiled bytes than are first kept room for (each
// record's text is short, so that the compiler reads many at a time): each is still held against
// its own.
TEST(recover, holdsmanyrecordsatonce) {
  std::string bytes;
  for (int i = 0; i < 30000; ++i) {
    auto digit = [i](int tens) { return static_cast<float>(i / tens % 10); };
    bytes += shiprec("", digit(1), digit(10), digit(100), digit(1000)).b;
  }
  textrecovered r = recover(shp, bytes, "VARNOOK.SHP");
  ASSERT_FALSE(r.no) << r.no->why;
  EXPECT_EQ(compiled(shp.compilepass, r.text), bytes);
  EXPECT_NE(r.text.find("\n\n9\n9\n9\n9\n&\n\n0\n0\n0\n0\n&\n"), std::string::npos);
}

// The lines are made a batch at a time, on a thread of their own or, where none is given (the
// system refuses one, or the process has one processor), in line: the same text and the same
// refusals either way, far into a file of many batches.
TEST(recover, givesthesamewithathreadorwithout) {
  const threading refused{[] { return 4u; },
                          [](void (*)(void*), void*) -> platform::thread* { return nullptr; }};
  const threading onecpu{[] { return 1u; }, platform::startthread};
  std::string bytes;
  for (int i = 1; i <= 3000; ++i)
    bytes += item(static_cast<std::int16_t>(i), "Yarn", "Skein " + std::to_string(i),
                  static_cast<float>(i % 700) / 4, 0.25f, {i % 3 ? "note" : ""})
                 .b;
  std::string bad = bytes;
  bad[2499 * 458 + 61 + 2] = '\n';  // in the category of record 2500
  struct {
    std::string bytes;
    std::uint64_t record;  // of the refusal, 0 for none
    std::string field;
  } cases[] = {{bytes, 0, ""}, {bad, 2500, "catagory"}, {bytes + "xyz", 3001, ""}};
  for (const auto& c : cases) {
    std::string first;
    const threading ways[] = {threading{}, refused, onecpu};
    for (std::size_t w = 0; w < std::size(ways); ++w) {
      memrecords m(c.bytes, "VARNOOK.CAT");
      stringsink out;
      recovered r = recover(cat, m, out, true, ways[w]);
      if (c.record == 0) {
        ASSERT_FALSE(r.no) << r.no->why;
        EXPECT_EQ(compiled(cat.compilepass, out.text), c.bytes);
      } else {
        ASSERT_TRUE(r.no) << c.record;
        EXPECT_EQ(r.no->record, c.record);
        EXPECT_EQ(r.no->field, c.field);
        EXPECT_EQ(out.text, "");
      }
      EXPECT_EQ(r.read.count, std::min<std::uint64_t>(c.record ? c.record : 3000, 3000));
      if (w > 0) {
        EXPECT_EQ(out.text, first) << w;
      }
      first = out.text;
    }
  }
}

TEST(recover, roundtripstheexamples) {
  for (const kind& k : kinds) {
    std::ifstream in(std::string(EXAMPLES "/") + std::string(k.compilepass.ctl), std::ios::binary);
    std::string bytes = compiled(k.compilepass, {std::istreambuf_iterator<char>(in), {}});
    ASSERT_FALSE(bytes.empty()) << k.compilepass.ctl;
    textrecovered r = recover(k, bytes, k.compilepass.out);
    ASSERT_FALSE(r.no) << k.compilepass.ctl << ": " << r.no->why;
    EXPECT_EQ(compiled(k.compilepass, r.text), bytes) << k.compilepass.ctl;
  }
}

}  // namespace

}  // namespace varnook
