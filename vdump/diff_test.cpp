#include "vdump/diff.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "common/kinds.h"
#include "platform/threaded.h"
#include "tests/support/dumped.h"
#include "tests/support/image.h"
#include "tests/support/tempdir.h"
#include "vdump/align.h"
#include "vdump/input.h"

namespace varnook {
namespace {

// The indexes rely on the order of the kinds table. These are references into it, not copies,
// because diff tells kinds apart by comparing pointers.
const kind& cat = kinds[0];
const kind& pay = kinds[1];
const kind& shp = kinds[2];

// A file of one side: compiled bytes, or a control file's text.
struct file {
  const kind& k;
  std::string bytes;
  bool ctl = false;
  std::string name = "OLD";
};

// What compare hands back: a status of -1, which diff itself does not return, stands for a side
// that would not open.
struct outcome {
  int status;
  std::string out, trouble;
};

outcome compare(const file& a, const file& b, diffform f = diffform::text,
                std::size_t held = side::held, csvform form = csvform::plain) {
  const std::string bname = b.name == "OLD" ? "NEW" : b.name;
  memrecords ma(a.bytes, a.name), mb(b.bytes, bname);
  side x(held), y(held);
  std::string no = x.open(ma, a.k, a.ctl);
  if (no.empty()) no = y.open(mb, b.k, b.ctl);
  if (!no.empty()) return {-1, "", no};
  stringsink out;
  diffed d = diff(x, y, f, out, form);
  return {d.status, out.text, d.file.empty() ? d.trouble : d.file + ": " + d.trouble};
}

// After the name come pricea, weighta, priceb and weightb. dearer is express with one number
// changed, so the two share a key and can be paired; renamed keeps the numbers but not the method,
// so it can't be paired with express.
const std::string parcel = shiprec("Parcel post", 3.5f, 2, 7, 10).b,
                  express = shiprec("Express courier", 9.75f, 5, 18.5f, 20).b,
                  collect = shiprec("Collect at the shop", 0, 100, 0, 100).b,
                  dearer = shiprec("Express courier", 10, 5, 18.5f, 20).b,
                  renamed = shiprec("Express", 9.75f, 5, 18.5f, 20).b;

std::string shipped(std::initializer_list<std::string> recs) {
  std::string s;
  for (const std::string& r : recs) s += r;
  return s;
}

const std::string parcellines =
    "  method: \"Parcel post\"\n  pricea: 3.5\n  weighta: 2\n"
    "  priceb: 7\n  weightb: 10\n";

TEST(diff, showsitemsbytheircontent) {
  struct {
    const char* what;
    std::string old, now, out;
  } cases[] = {
      {"equal", shipped({parcel, express}), shipped({parcel, express}),
       "no change: 2 items the same\n"},
      {"both empty", "", "", "no change: 0 items the same\n"},
      {"inserted", shipped({express, collect}), shipped({express, parcel, collect}),
       "added item new 2: Parcel post\n" + parcellines +
           "item 2 now 3\n1 added; 2 items the same, 1 of them renumbered\n"},
      {"removed first", shipped({parcel, express, collect}), shipped({express, collect}),
       "removed item old 1: Parcel post\n" + parcellines +
           "items 2-3 now 1-2\n1 removed; 2 items the same, 2 of them renumbered\n"},
      {"changed field", shipped({parcel, express, collect}), shipped({parcel, dearer, collect}),
       "changed item 2: Express courier\n  pricea: 9.75 -> 10\n1 changed; 2 items the same\n"},
      {"changed and moved", shipped({express, collect}), shipped({parcel, dearer, collect}),
       "added item new 1: Parcel post\n" + parcellines +
           "changed item old 1, new 2: Express courier\n  pricea: 9.75 -> 10\n"
           "item 2 now 3\n1 changed, 1 added; 1 item the same, 1 of them renumbered\n"},
      {"reordered", shipped({parcel, express, collect}), shipped({express, parcel, collect}),
       "item 2 now 1\nitem 1 now 2\n3 items the same, 2 of them renumbered\n"},
      // A typo mended in the key: most fields the same, so one item changed.
      {"key changed", shipped({parcel, express}), shipped({parcel, renamed}),
       "changed item 2: Express courier\n  method: \"Express courier\" -> \"Express\"\n"
       "1 changed; 1 item the same\n"},
      // Removed and added at one place, but with most fields not the same: two items.
      {"replaced", shipped({parcel, express}), shipped({parcel, collect}),
       "removed item old 2: Express courier\n  method: \"Express courier\"\n  pricea: 9.75\n"
       "  weighta: 5\n  priceb: 18.5\n  weightb: 20\n"
       "added item new 2: Collect at the shop\n  method: \"Collect at the shop\"\n"
       "  pricea: 0\n  weighta: 100\n  priceb: 0\n  weightb: 100\n"
       "1 removed, 1 added; 1 item the same\n"},
      {"all removed", shipped({parcel}), "",
       "removed item old 1: Parcel post\n" + parcellines + "1 removed; 0 items the same\n"},
  };
  for (const auto& c : cases) {
    outcome o = compare({shp, c.old}, {shp, c.now});
    EXPECT_EQ(o.trouble, "") << c.what;
    EXPECT_EQ(o.out, c.out) << c.what;
    EXPECT_EQ(o.status, c.out.starts_with("no change") || c.out.starts_with("0 ") ? 0 : 1)
        << c.what;
  }
}

// Items are paired by their content wherever they stand: a file reversed, with one item changed,
// is one change and the rest the same, renumbered.
TEST(diff, pairsitemswherevertheystand) {
  std::string old, now;
  for (int i = 0; i < 300; ++i) {
    old += shiprec("Shipper " + std::to_string(i), 1, 2, 3, 4).b;
    now = shiprec("Shipper " + std::to_string(i), 1, 2, 3, i == 100 ? 5 : 4).b + now;
  }
  outcome o = compare({shp, old}, {shp, now});
  EXPECT_EQ(o.status, 1);
  EXPECT_NE(o.out.find("changed item old 101, new 200: Shipper 100\n  weightb: 4 -> 5\n"),
            std::string::npos)
      << o.out;
  EXPECT_NE(o.out.find("\nitem 1 now 300\n"), std::string::npos);
  EXPECT_TRUE(o.out.ends_with("\n1 changed; 299 items the same, 299 of them renumbered\n"))
      << o.out.substr(o.out.size() - 200);
}

// A catalog item inserted at the front moves every later item's itemnr: that is no change.
TEST(diff, catalogitemsmovewiththeirnumbers) {
  std::string old, now = item(1, "Yarn", "Caf\x82 skein", 6.95f, 0.25f, {"", "soft "}).b;
  for (std::int16_t i = 1; i <= 5; ++i) {
    old += item(i, "Tools", "Swift " + std::to_string(i), 1.5f * i, 1).b;
    now += item(static_cast<std::int16_t>(i + 1), "Tools", "Swift " + std::to_string(i),
                i == 4 ? -0.0f : 1.5f * i, 1)
               .b;
  }
  now.replace(5 * 458 + 456, 2, std::string("\x09\x00", 2));  // the last item numbered 9, not 6
  // Numbers go on from -32768 after 32767: the move is the same.
  EXPECT_EQ(compare({cat, item(32767, "Tools", "Swift", 1, 1).b},
                    {cat, item(32767, "Yarn", "", 2, 1).b + item(-32768, "Tools", "Swift", 1, 1).b})
                .out,
            "added item new 1: Yarn / \n  catagory: \"Yarn\"\n  price: 2\n  weight: 1\n"
            "item 1 now 2\n1 added; 1 item the same, 1 of them renumbered\n");
  outcome o = compare({cat, old}, {cat, now});
  EXPECT_EQ(o.status, 1);
  EXPECT_EQ(o.out,
            "added item new 1: Yarn / Café skein\n  catagory: \"Yarn\"\n  desc: \"Café skein\"\n"
            "  price: 6.95\n  weight: 0.25\n  note1: \"soft \"\n"
            "items 1-3 now 2-4\n"
            "changed item old 4, new 5: Tools / Swift 4\n  price: 6 -> -0\n"
            "changed item old 5, new 6: Tools / Swift 5\n  itemnr: 5 -> 9\n"
            "2 changed, 1 added; 3 items the same, 3 of them renumbered\n");
}

// Either side may be a control file, compiled as vcompile compiles it; one with an item too long
// is trouble, as are a file cut short and files of two kinds.
TEST(diff, comparescontrolfilesandrefusestrouble) {
  // & ends an item and the comment line is skipped. The courier costs 10 here, as in dearer, so
  // this text differs from express in one field and from dearer in none.
  const std::string ctl =
      "Parcel post\r\n3.5\r\n2\r\n7\r\n10\r\n&\r\n"
      "; a comment\r\nExpress courier\r\n10\r\n5\r\n18.5\r\n20\r\n&\r\n";
  EXPECT_EQ(compare({shp, ctl, true, "SHIPPERS.CTL"}, {shp, shipped({parcel, express})}).out,
            "changed item 2: Express courier\n  pricea: 10 -> 9.75\n1 changed; 1 item the same\n");
  EXPECT_EQ(compare({shp, shipped({parcel, dearer})}, {shp, ctl, true}).out,
            "no change: 2 items the same\n");
  struct {
    const char* what;
    file a, b;
    // The first trouble arises while the file is opened and so names no file; the other two come
    // from diff.
    std::string trouble;
  } cases[] = {
      {"too long",
       {shp, shipped({parcel})},
       {shp, "P\n1\n2\n3\n4\n5\n&\n", true},
       "item 1 has more than 5 data lines: vcompile stops there"},
      {"cut short",
       {shp, parcel + "abc"},
       {shp, parcel},
       "OLD: cut short: 3 bytes after record 1 are not a whole record"},
      {"two kinds",
       {shp, parcel},
       {pay, payrec("Visa", 1, "", 0, 0).b},
       "NEW: it holds paymethods records and OLD shippers records: --diff compares files of one "
       "kind"},
  };
  for (const auto& c : cases) {
    outcome o = compare(c.a, c.b);
    EXPECT_EQ(o.trouble, c.trouble) << c.what;
    EXPECT_EQ(o.out, "") << c.what;
  }
}

// A control file's records beyond what is held in memory go to a temporary file.
TEST(diff, holdslargecompiledfilesoutofmemory) {
  std::string ctl, bytes;
  for (int i = 0; i < 50; ++i) {
    ctl += "Shipper " + std::to_string(i) + "\n1\n2\n3\n4\n&\n";
    bytes += shiprec("Shipper " + std::to_string(i), 1, 2, 3, i == 30 ? 5 : 4).b;
  }
  // The compiled records take 50 * 67 = 3350 bytes, far past the limit of 200. diff reads a side
  // twice, so what was put aside must come back whole and in order after a rewind.
  outcome o = compare({shp, ctl, true}, {shp, bytes}, diffform::text, 200);
  EXPECT_EQ(o.out,
            "changed item 31: Shipper 30\n  weightb: 4 -> 5\n1 changed; 49 items the same\n");
}

TEST(diff, writesforscripts) {
  file old{shp, shipped({parcel, express})}, now{shp, shipped({dearer, collect})};
  EXPECT_EQ(compare(old, now, diffform::csv).out,
            "change,old,new,field,was,now\r\n"
            "removed,1,,method,Parcel post,\r\nremoved,1,,pricea,3.5,\r\n"
            "removed,1,,weighta,2,\r\nremoved,1,,priceb,7,\r\nremoved,1,,weightb,10,\r\n"
            "changed,2,1,pricea,9.75,10\r\n"
            "added,,2,method,,Collect at the shop\r\nadded,,2,pricea,,0\r\n"
            "added,,2,weighta,,100\r\nadded,,2,priceb,,0\r\nadded,,2,weightb,,100\r\n");
  EXPECT_EQ(compare(old, now, diffform::json).out,
            "{\n  \"old\": \"OLD\",\n  \"new\": \"NEW\",\n  \"kind\": \"shp\",\n  \"changes\": [\n"
            "    {\"change\": \"removed\", \"old\": 1, \"record\": {\"method\": \"Parcel post\", "
            "\"pricea\": 3.5, \"weighta\": 2, \"priceb\": 7, \"weightb\": 10}},\n"
            "    {\"change\": \"changed\", \"old\": 2, \"new\": 1, \"fields\": {\"pricea\": "
            "{\"was\": 9.75, \"now\": 10}}},\n"
            "    {\"change\": \"added\", \"new\": 2, \"record\": {\"method\": \"Collect at the "
            "shop\", \"pricea\": 0, \"weighta\": 100, \"priceb\": 0, \"weightb\": 100}}\n"
            "  ],\n  \"same\": 0,\n  \"changed\": 1,\n  \"removed\": 1,\n  \"added\": 1,\n"
            "  \"renumbered\": 0\n}\n");
  // Items renumbered by a removal: one row, one element, for the run.
  file three{shp, shipped({parcel, express, collect})}, two{shp, shipped({express, collect})};
  const std::string csv = compare(three, two, diffform::csv).out,
                    json = compare(three, two, diffform::json).out;
  EXPECT_TRUE(csv.ends_with("removed,1,,weightb,10,\r\nrenumbered,2-3,1-2,,,\r\n")) << csv;
  EXPECT_TRUE(
      json.ends_with("\"weightb\": 10}},\n    {\"change\": \"renumbered\", \"old\": 2, \"new\": 1, "
                     "\"items\": 2}\n  ],\n"
                     "  \"same\": 2,\n  \"changed\": 0,\n  \"removed\": 1,\n  \"added\": 0,\n"
                     "  \"renumbered\": 2\n}\n"))
      << json;
  EXPECT_EQ(compare(old, old, diffform::csv).out, "change,old,new,field,was,now\r\n");
  // For a spreadsheet program set for decimal commas: a byte order mark, semicolons.
  EXPECT_EQ(
      compare({shp, express}, {shp, dearer}, diffform::csv, side::held, csvform::semicolon).out,
      "\xEF\xBB\xBF"
      "change;old;new;field;was;now\r\nchanged;1;1;pricea;9,75;10\r\n");
  EXPECT_EQ(compare(old, old, diffform::json).out,
            "{\n  \"old\": \"OLD\",\n  \"new\": \"NEW\",\n  \"kind\": \"shp\",\n  \"changes\": [],"
            "\n  \"same\": 2,\n  \"changed\": 0,\n  \"removed\": 0,\n  \"added\": 0,\n"
            "  \"renumbered\": 0\n}\n");
}

// An output that fails, and a file of more records than are compared, are trouble.
TEST(diff, tellsanoutputthatfailsandfilestoolarge) {
  const std::string three = shipped({parcel, express, collect});
  memrecords ma(parcel, "OLD"), mb(three, "NEW");
  side x, y;
  ASSERT_EQ(x.open(ma, shp, false), "");
  ASSERT_EQ(y.open(mb, shp, false), "");
  struct : textsink {
    bool put(std::string_view) override { return false; }
  } failing;
  diffed d = diff(x, y, diffform::text, failing);
  EXPECT_EQ(d.status, 2);
  EXPECT_EQ(d.file, "");  // the output
  EXPECT_EQ(d.trouble, "can't write");
  stringsink out;
  d = diff(x, y, diffform::text, out, csvform::plain, 2);
  EXPECT_EQ(d.status, 2);
  EXPECT_EQ(d.file + ": " + d.trouble, "NEW: it holds more than the 2 records --diff compares");
  EXPECT_EQ(out.text, "");
}

// The two files are first read at once, the old one on a thread of its own, or one after the
// other where no thread is given: the same diff either way, and of two files at fault the old
// one named.
TEST(diff, readsbothfilesatonceorinturn) {
  const threading inturn{[] { return 4u; },
                         [](void (*)(void*), void*) -> platform::thread* { return nullptr; }};
  std::string old, now;
  for (int i = 0; i < 2000; ++i) {
    old += shiprec("Shipper " + std::to_string(i), 1, 2, 3, 4).b;
    now += shiprec("Shipper " + std::to_string(i), i % 500 ? 1.0f : 5.0f, 2, 3, 4).b;
  }
  struct {
    std::string a, b;
    int status;
    std::string trouble;  // its start
  } cases[] = {
      {old, now, 1, ""},
      {old + "x", now + "yy", 2, "OLD: cut short"},
      {old, now + "y", 2, "NEW: cut short"},
  };
  for (const auto& c : cases) {
    std::string first;
    const threading ways[] = {threading{}, inturn};
    for (std::size_t w = 0; w < std::size(ways); ++w) {
      const threading& t = ways[w];
      memrecords ma(c.a, "OLD"), mb(c.b, "NEW");
      side x, y;
      ASSERT_EQ(x.open(ma, shp, false), "");
      ASSERT_EQ(y.open(mb, shp, false), "");
      stringsink out;
      diffed d = diff(x, y, diffform::text, out, csvform::plain, maxrecords, t);
      EXPECT_EQ(d.status, c.status) << c.trouble;
      EXPECT_EQ((d.file + ": " + d.trouble).rfind(c.trouble, 0), 0u) << d.trouble;
      if (w == 0) first = out.text;
      EXPECT_EQ(out.text, first) << w;
    }
    EXPECT_EQ(first.empty(), c.status == 2);
  }
}

// A file that changes between its two readings is trouble, not a diff of neither.
TEST(diff, tellsafilethatchangeswhilecompared) {
  const std::filesystem::path dir = freshdir("diff");
  const std::string path = (dir / "new.shp").string();
  std::string old, now;
  for (int i = 0; i < 3000; ++i) {
    old += shiprec("Shipper " + std::to_string(i), 1, 2, 3, 4).b;
    now += shiprec("Shipper " + std::to_string(i), 5, 2, 3, 4).b;
  }
  struct {
    const char* what;
    std::string later;  // the file as it is once the diff has begun to write
  } cases[] = {
      {"changed", now.substr(0, 2500 * 67) + old.substr(2500 * 67)},
      {"grown", now + parcel},
  };
  for (const auto& c : cases) {
    std::ofstream(path, std::ios::binary) << now;
    memrecords ma(old, "OLD");
    input mb(path);
    side x, y;
    ASSERT_EQ(x.open(ma, shp, false), "");
    ASSERT_EQ(mb.load(), "");
    ASSERT_EQ(y.open(mb, shp, false), "");
    struct changing : textsink {
      explicit changing(const std::string& file, const std::string& then)
          : path(file), later(then) {}
      bool put(std::string_view) override {
        if (!changed) std::ofstream(path, std::ios::binary) << later;
        return changed = true;
      }
      const std::string &path, &later;
      bool changed = false;
    } out(path, c.later);
    diffed d = diff(x, y, diffform::text, out);
    EXPECT_EQ(d.status, 2) << c.what;
    EXPECT_EQ(d.file + ": " + d.trouble, path + ": it changed while being compared") << c.what;
  }
  std::filesystem::remove_all(dir);
}

// The pairs align gives are of equal elements, in order in both; around a change they hold.
TEST(align, pairsequalelementsinorder) {
  std::mt19937 gen(7);
  for (int round = 0; round < 300; ++round) {
    std::vector<std::uint64_t> a(gen() % 40), b;
    for (auto& v : a) v = gen() % (round % 3 ? 30 : 3);  // duplicates, some rounds all
    b = a;
    std::size_t removed = 0;
    for (int e = static_cast<int>(gen() % 6); e > 0; --e) {
      std::size_t at = b.empty() ? 0 : gen() % b.size();
      if (gen() % 2 && !b.empty()) {
        b.erase(b.begin() + static_cast<std::ptrdiff_t>(at));
        ++removed;
      } else {
        b.insert(b.begin() + static_cast<std::ptrdiff_t>(at), gen() % 40);
      }
    }
    std::vector<pairing> p = align(a, b);
    // Only which elements are equal counts: the same pairs when the values are spread over
    // the whole range, in another order.
    auto spread = [](std::vector<std::uint64_t> v) {
      for (auto& x : v) x *= 0x9E3779B97F4A7C15ull;
      return v;
    };
    ASSERT_EQ(align(spread(a), spread(b)), p) << round;
    for (std::size_t i = 0; i < p.size(); ++i) {
      ASSERT_EQ(a[p[i].first], b[p[i].second]) << round;
      if (i > 0) {
        ASSERT_LT(p[i - 1].first, p[i].first) << round;
        ASSERT_LT(p[i - 1].second, p[i].second) << round;
      }
    }
    EXPECT_GE(p.size() + removed, a.size()) << round;  // all that was left in place
  }
  std::vector<std::uint64_t> a(5000), b;
  for (std::size_t i = 0; i < a.size(); ++i) a[i] = i % 50;  // no element found once
  b = a;
  b.insert(b.begin() + 2500, 99);
  b.erase(b.begin() + 10);
  EXPECT_EQ(align(a, b).size(), 4999u);
}

// Sorted by value, a's before b's, whatever the values hold in their top bytes: spread over all
// of them, all alike there, or a few values many times.
TEST(align, sortsplacedvalues) {
  std::mt19937_64 gen(3);
  for (int shape = 0; shape < 3; ++shape) {
    std::vector<placed> p(300000);
    for (std::uint32_t i = 0; i < p.size(); ++i) {
      const std::uint64_t r = gen();
      const std::uint64_t v = shape == 0 ? r : shape == 1 ? r >> 24 << 8 | 0xAB : r % 50;
      p[i] = {shape == 1 ? v << 8 : v, i, (r & 1) != 0};
    }
    std::vector<placed> want = p;
    auto before = [](const placed& x, const placed& y) {
      return x.v != y.v ? x.v < y.v : x.inb < y.inb;
    };
    sortplaced(p);
    ASSERT_TRUE(std::is_sorted(p.begin(), p.end(), before)) << shape;
    auto whole = [](const placed& x, const placed& y) {
      return x.v != y.v ? x.v < y.v : x.at < y.at;
    };
    std::sort(p.begin(), p.end(), whole);
    std::sort(want.begin(), want.end(), whole);
    EXPECT_TRUE(std::equal(p.begin(), p.end(), want.begin(), [](const placed& x, const placed& y) {
      return x.v == y.v && x.at == y.at && x.inb == y.inb;
    })) << shape;
  }
}

}  // namespace
}  // namespace varnook
