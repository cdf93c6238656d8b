/*
 * Compiles short control file texts in memory through each of the three passes and compares the
 * records, count and status with expected images built field by field. The first tests take one
 * pass each and pin its field order, text cuts, carried-over values and over-long message. The
 * last two vary the surroundings instead: a read that fails at each possible byte, and work blocks
 * of several sizes, with an ordinary run of the same text as the yardstick.
 */
#include "core/passes.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <string>
#include <vector>

#include "tests/support/catalogs.h"
#include "tests/support/compiled.h"
#include "tests/support/image.h"

namespace varnook {

namespace {

TEST(catalog, fillsnumbersandrenewsitems) {
  const std::string d70(70, 'd'), c25 = "abcdefghijklmnopqrstuvwxy";
  compiledmem got = compilemem(catalogpass,
                               "Yarn\nWool skein\n6.95\n0.25\nn0\nn1\nn2\nn3\nn4\nn5\n&\n"
                               "Tools\nSwift\n45\n* a comment does not take a slot\n1.8\n&\n"
                               "&\n" +
                                   c25 + "\n" + d70 + "\n12.50\n&\n");
  EXPECT_EQ(got.r.st, status::ok);
  EXPECT_EQ(got.r.count, 3u);
  // Item 3 has only three data lines, so its 1.8 is carried over from item 2, while the n0 to n5
  // of item 1 do not reach item 2. The lone terminator before it finds no slot filled, so it
  // writes nothing and uses up no number.
  std::string want =
      item(1, "Yarn", "Wool skein", 6.95f, 0.25f, {"n0", "n1", "n2", "n3", "n4", "n5"}).b +
      item(2, "Tools", "Swift", 45, 1.8f).b +
      item(3, c25.substr(0, 20), d70.substr(0, 60), 12.5f, 1.8f).b;
  ASSERT_EQ(got.records.size(), want.size());
  for (std::size_t i = 0; i < want.size(); i += 458)
    EXPECT_EQ(got.records.substr(i, 458), want.substr(i, 458)) << "record " << i / 458 + 1;
}

TEST(catalog, stopsattheeleventhline) {
  // The second item has eleven data lines, c to 9, one more than the pass has slots. The loop
  // stops there without writing it, but its fields stay in the working record, where the message
  // finds its text.
  compiledmem got =
      compilemem(catalogpass, "a\nb\n1\n2\n&\nc\nOffending\n1\n2\n3\n4\n5\n6\n7\n8\n9\n&\n");
  EXPECT_EQ(got.r.st, status::overlong);
  EXPECT_EQ(got.records, item(1, "a", "b", 1, 2).b);
  ASSERT_TRUE(catalogpass.overlongtext);
  EXPECT_EQ(
      std::string(reinterpret_cast<const char*>(got.rec.data()) + catalogpass.overlongtext->off),
      "Offending");
  EXPECT_EQ(catalogpass.overlong,
            "ERROR! you have an item that is more than 10 lines long in CATALOG.CTL\n");
}

TEST(paymeth, fillsfieldsandcarriesthemover) {
  compiledmem got = compilemem(paymethpass,
                               "Visa\n1\n#### #### #### ####\n2500\n0.35\n&\n"
                               "Cheque\n-1\n" +
                                   std::string(40, 'f') + "\n&\nCash\n&\n");
  EXPECT_EQ(got.r.count, 3u);
  // Only Visa sets the last two slots, so 2500 and 0.35 hold for all three records.
  auto pay = [](std::string_view name, std::int16_t clearbd, std::string_view fmt) {
    return payrec(name, clearbd, fmt, 2500, 0.35f);
  };
  std::string f30(30, 'f');
  EXPECT_EQ(got.records, pay("Visa", 1, "#### #### #### ####").b + pay("Cheque", -1, f30).b +
                             pay("Cash", -1, f30).b);
  // The first item fills exactly five slots and is accepted; the sixth data line of the second is
  // what stops the pass.
  EXPECT_EQ(compilemem(paymethpass, "a\n1\nb\n2\n3\n&\nc\n1\n2\n3\n4\n5\n&\n").r.st,
            status::overlong);
  EXPECT_EQ(paymethpass.overlong, "ERROR! Record too long in PAYMETH.CTL\n");
  EXPECT_FALSE(paymethpass.overlongtext);
}

TEST(shippers, storesbothpricesfirst) {
  compiledmem got =
      compilemem(shipperspass, "Parcel post\n5\n10\n8\n20\n&\n" + std::string(60, 'm') + "\n&\n");
  EXPECT_EQ(got.r.count, 2u);
  image a = shiprec("Parcel post", 5, 10, 8, 20);
  image b = shiprec(std::string(50, 'm'), 5, 10, 8, 20);
  EXPECT_EQ(got.records, a.b + b.b);
  EXPECT_EQ(compilemem(shipperspass, "a\n1\n2\n3\n4\n5\n&\n").r.st, status::overlong);
  EXPECT_EQ(shipperspass.overlong, "ERROR! Record Too long in SHIPPERS.CTL\n");
}

// A read that fails part-way keeps exactly the records whose terminator line was read whole.
TEST(passes, areaderrorkeepstherecordsclosedbeforeit) {
  struct {
    const pass& p;
    std::string bytes;  // every '&' starts a line that closes an item
  } cases[] = {
      {catalogpass, "Yarn\nSkein\n6.95\n0.25\nn0\n&\nTools\r\nSwift\r\n45\r\n&\r\n* end\n"},
      {paymethpass, "Visa\n1\n####\n2500\n0.35\n&\nCash\n0\n&\n"},
      {shipperspass, "Post\n1\n2\n3\n4\n&\nCourier\n5\n&\n"},
  };
  for (const auto& c : cases) {
    const std::string whole = compilemem(c.p, c.bytes).records;
    for (std::size_t failat = 0; failat <= c.bytes.size(); ++failat) {
      std::size_t closed = 0;
      // Bytes before failat are read, so an item counts once its line feed lies below failat. In
      // the paymeth case '&' is byte 22 and its line feed byte 23: failing at 23 closes nothing,
      // at 24 one record.
      for (std::size_t at = c.bytes.find('&'); at != std::string::npos;
           at = c.bytes.find('&', at + 1))
        closed += c.bytes.find('\n', at) < failat;
      compiledmem got = compilemem(c.p, c.bytes, failat);
      EXPECT_EQ(got.r.st, status::readerr) << c.p.ctl << " failing at " << failat;
      EXPECT_EQ(got.r.count, closed) << c.p.ctl << " failing at " << failat;
      EXPECT_EQ(got.records, whole.substr(0, closed * c.p.size))
          << c.p.ctl << " failing at " << failat;
    }
  }
}

TEST(passes, compilethesameinsmallblocks) {
  // Blocks as small as a small build chooses, and smaller: the same records, count and status,
  // with lines and records across every block edge.
  const std::string big = bigcatalog(), overlong = bigcatalog(3000);
  inspace<128> in128;
  inspace<4096> in4k;
  static unsigned char ring[3 * 4096];
  // With records of 458 bytes, the ring blocks hold exactly one record, then 1000 bytes, then
  // 4096. No spread is given, so the reading loop runs alone.
  const workspace small[] = {
      {in128.block(), {ring, 3 * 458}, 3},
      {in4k.block(), {ring, 2 * 1000}, 2},
      {in4k.block(), {ring, sizeof ring}, 3},
  };
  for (const std::string* text : {&big, &overlong}) {
    compiledmem want = compilemem(catalogpass, *text);
    for (const workspace& w : small) {
      compiledmem got = compilemem(catalogpass, *text, w);
      EXPECT_EQ(got.r.st, want.r.st);
      EXPECT_EQ(got.r.count, want.r.count);
      // Compared as a bool so that a mismatch does not print the whole output.
      EXPECT_TRUE(got.records == want.records) << "block of " << w.in.size;
      EXPECT_EQ(got.rec, want.rec);
    }
  }
}

}  // namespace

}  // namespace varnook
