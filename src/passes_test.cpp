/*
 * Runs the three passes from control text held in memory and compares the records they write, byte
 * for byte, with images built by helpers such as item, payrec and shiprec. Each test goes through
 * compilemem, which joins a memory source and sink to compile and returns the status, the output
 * and the working record together. The small tests check field filling, carried values, cut texts
 * and the line limit; the later ones cut the input at every byte, and compare runs whose writing
 * thread starts with runs where it is refused.
 */
#include "passes.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <string>
#include <vector>

#include "image.h"
#include "refusing.h"

namespace {

struct run {
  result r;
  std::string out;
  // The working record as compile left it, so a test can look at an item that was stopped before
  // it was written.
  std::vector<unsigned char> rec;
};

run compilemem(const pass& p, const std::string& bytes, std::size_t failat = memsource::npos) {
  memsource in(bytes, failat);
  memsink out;
  // Starts all zero and belongs to this run alone, so no value carries over from one call to the
  // next.
  std::vector<unsigned char> rec(p.size);
  result r = compile(in, out, p, rec.data());
  return {r, out.bytes, rec};
}

TEST(catalog, fillsnumbersandrenewsitems) {
  const std::string d70(70, 'd'), c25 = "abcdefghijklmnopqrstuvwxy";
  // The lone & after the second item closes nothing and adds no record, hence a count of 3. The
  // third item gives no weight, so it keeps 1.8 from the second, while the notes of the first do
  // not reach the second.
  run got = compilemem(catalogpass,
                       "Yarn\nWool skein\n6.95\n0.25\nn0\nn1\nn2\nn3\nn4\nn5\n&\n"
                       "Tools\nSwift\n45\n* a comment does not take a slot\n1.8\n&\n"
                       "&\n" +
                           c25 + "\n" + d70 + "\n12.50\n&\n");
  EXPECT_EQ(got.r.st, status::ok);
  EXPECT_EQ(got.r.count, 3u);
  std::string want =
      item(1, "Yarn", "Wool skein", 6.95f, 0.25f, {"n0", "n1", "n2", "n3", "n4", "n5"}).b +
      item(2, "Tools", "Swift", 45, 1.8f).b +
      item(3, c25.substr(0, 20), d70.substr(0, 60), 12.5f, 1.8f).b;
  ASSERT_EQ(got.out.size(), want.size());
  // Compared a record at a time, so that a failure names the record instead of printing the whole
  // output.
  for (std::size_t i = 0; i < want.size(); i += 458)
    EXPECT_EQ(got.out.substr(i, 458), want.substr(i, 458)) << "record " << i / 458 + 1;
}

TEST(catalog, stopsattheeleventhline) {
  // The second item has c, Offending and the digits 1 to 9: eleven lines for ten slots. The first
  // item is already closed, so its record is still expected.
  run got = compilemem(catalogpass, "a\nb\n1\n2\n&\nc\nOffending\n1\n2\n3\n4\n5\n6\n7\n8\n9\n&\n");
  EXPECT_EQ(got.r.st, status::overlong);
  EXPECT_EQ(got.out, item(1, "a", "b", 1, 2).b);
  ASSERT_TRUE(catalogpass.echo);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(got.rec.data()) + catalogpass.echo->off),
            "Offending");
  EXPECT_EQ(catalogpass.overlong,
            "ERROR! you have an item that is more than 10 lines long in CATALOG.CTL\n");
}

TEST(paymeth, fillsfieldsandcarriesthemover) {
  run got = compilemem(paymethpass,
                       "Visa\n1\n#### #### #### ####\n2500\n0.35\n&\n"
                       "Cheque\n-1\n" +
                           std::string(40, 'f') + "\n&\nCash\n&\n");
  EXPECT_EQ(got.r.count, 3u);
  // Only the first item sets the last two values, so all three expected records share 2500 and
  // 0.35.
  auto pay = [](std::string_view name, std::int16_t clearbd, std::string_view fmt) {
    return payrec(name, clearbd, fmt, 2500, 0.35f);
  };
  std::string f30(30, 'f');
  EXPECT_EQ(got.out, pay("Visa", 1, "#### #### #### ####").b + pay("Cheque", -1, f30).b +
                         pay("Cash", -1, f30).b);
  // The second item fills all five fields and passes; the third has six lines and stops the run.
  EXPECT_EQ(compilemem(paymethpass, "a\n1\nb\n2\n3\n&\nc\n1\n2\n3\n4\n5\n&\n").r.st,
            status::overlong);
  EXPECT_EQ(paymethpass.overlong, "ERROR! Record too long in PAYMETH.CTL\n");
  EXPECT_FALSE(paymethpass.echo);
}

TEST(shippers, storesbothpricesfirst) {
  run got =
      compilemem(shipperspass, "Parcel post\n5\n10\n8\n20\n&\n" + std::string(60, 'm') + "\n&\n");
  EXPECT_EQ(got.r.count, 2u);
  image a = shiprec("Parcel post", 5, 10, 8, 20);
  image b = shiprec(std::string(50, 'm'), 5, 10, 8, 20);
  EXPECT_EQ(got.out, a.b + b.b);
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
    const std::string whole = compilemem(c.p, c.bytes).out;
    // The last round fails after all bytes were given: every item is closed, yet the status is
    // still a read error.
    for (std::size_t failat = 0; failat <= c.bytes.size(); ++failat) {
      std::size_t closed = 0;
      for (std::size_t at = c.bytes.find('&'); at != std::string::npos;
           at = c.bytes.find('&', at + 1))
        closed += c.bytes.find('\n', at) < failat;
      // A terminator counts only if its line feed was delivered, that is, lies below failat. In
      // the shippers text the first & is byte 13 and its line feed byte 14: failing at 14 closes
      // nothing, failing at 15 closes one.
      run got = compilemem(c.p, c.bytes, failat);
      EXPECT_EQ(got.r.st, status::readerr) << c.p.ctl << " failing at " << failat;
      EXPECT_EQ(got.r.count, closed) << c.p.ctl << " failing at " << failat;
      EXPECT_EQ(got.out, whole.substr(0, closed * c.p.size)) << c.p.ctl << " failing at " << failat;
    }
  }
}

// A catalog of about 1.3 MB: large enough that its records are written on a thread of their own;
// the item at overlongat, if any, has one line too many.
std::string bigcatalog(int overlongat = -1) {
  std::string bytes;
  for (int i = 0; i < 12000; ++i) {
    bytes += "Tools\nSwift no. " + std::to_string(i) + "\n" + std::to_string(i % 97) + ".5\n1.8\n";
    for (int note = 0; note < 1 + i % 6; ++note) bytes += std::string(10 + i % 50, 'n') + "\n";
    // Four fields and at least one note come before these six lines, so the item has eleven lines
    // or more whatever i is.
    if (i == overlongat)
      for (int note = 0; note < 6; ++note) bytes += "more\n";
    bytes += "&\n";
  }
  return bytes;
}

TEST(catalog, compilesthesamewhenthreadsarerefused) {
  // Refusing the writing thread's start: the loop then writes each block itself.
  const std::string good = bigcatalog(), overlong = bigcatalog(11000);
  ASSERT_GT(good.size(), std::size_t{1} << 20);
  struct {
    const std::string& bytes;
    std::size_t failat;
    status want;
  } cases[] = {
      {good, memsource::npos, status::ok},
      {overlong, memsource::npos, status::overlong},
      {good, good.size() - 1000, status::readerr},
  };
  for (const auto& c : cases) {
    // The lambda ends the life of none before r is made below, so the two settings do not overlap.
    run threaded = [&] {
      refusing none(0);
      run got = compilemem(catalogpass, c.bytes, c.failat);
      EXPECT_EQ(refusing::asked(), 1u) << "the writing thread is asked for";
      return got;
    }();
    EXPECT_EQ(threaded.r.st, c.want);
    EXPECT_GT(threaded.out.size(), std::size_t{1} << 20);
    refusing r(1);
    run got = compilemem(catalogpass, c.bytes, c.failat);
    EXPECT_EQ(refusing::asked(), 1u);
    EXPECT_EQ(got.r.st, threaded.r.st);
    EXPECT_EQ(got.r.count, threaded.r.count);
    // A plain comparison, since EXPECT_EQ would print megabytes of records on a failure.
    EXPECT_TRUE(got.out == threaded.out);
    EXPECT_EQ(got.rec, threaded.rec);
  }
}

}  // namespace
