// Damaged and hostile control files, some of them large, generated here at run time: each must
// compile to the right counts with the memory of vcompile bounded whatever the size.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <functional>
#include <random>
#include <string>

#ifndef _WIN32
#include <unistd.h>
#endif

#include "tests/support/harness.h"
#include "tests/support/image.h"
#include "tests/support/model.h"

namespace varnook {

namespace {

// Writes a file of size bytes in blocks, each made by fill, without holding it all in memory.
void generate(const fs::path& p, std::uintmax_t size,
              const std::function<void(std::string&)>& fill) {
  std::ofstream out(p, std::ios::binary);
  std::string block;
  for (std::uintmax_t left = size; left > 0;) {
    block.clear();
    fill(block);
    std::size_t n = static_cast<std::size_t>(std::min<std::uintmax_t>(left, block.size()));
    out.write(block.data(), static_cast<std::streamsize>(n));
    left -= n;
  }
  ASSERT_TRUE(out.flush()) << p;
}

void repeat(std::string& block, const std::string& unit) {
  for (int i = 0; i < (1 << 16); ++i) block += unit;
}

// Writes a catalog of 33,000 items, about 2.2 MB: large enough that its records are written on a
// thread of their own, with every block in use, also where it is read in parts: each long item
// is followed by ten short ones, so that each part's records fill its block.
void largecatalog(const fs::path& p) {
  std::string unit = "Tools\nSwift\n45\n1.8\n";
  for (int note = 0; note < 6; ++note) unit += std::string(79, 'n') + "\n";
  unit += "&\n";
  for (int shorter = 0; shorter < 10; ++shorter) unit += "Tools\nSwift\n45\n1.8\n&\n";
  generate(p, 3000 * unit.size(), [&](std::string& b) { b = unit; });
}

class hostile : public e2e {
 protected:
  // Runs over the examples with CATALOG.CTL replaced by what gen writes, after a first run
  // with a catalog of about 2.2 MB: large enough that the run writes on a thread with every
  // block in use, so that it gives the memory any large run needs. What
  // the input adds beyond that must not grow with its size.
  outcome catalog(const std::function<void(const fs::path&)>& gen) {
    put(examples());
    if (baselinekb_ == 0) {
      largecatalog(dir() / "CATALOG.CTL");
      baselinekb_ = run().peakkb;
    }
    gen(dir() / "CATALOG.CTL");
    outcome o = run();
    if (o.peakkb < 0) {
      std::printf("peak memory not measured here\n");
      return o;
    }
    EXPECT_GT(o.peakkb, 0);
    EXPECT_LE(o.peakkb, baselinekb_ + slackkb) << "baseline " << baselinekb_ << " kB";
    RecordProperty("peak_kb", std::to_string(o.peakkb));
    std::printf("peak memory %ld kB (2.2 MB catalog %ld kB)\n", o.peakkb, baselinekb_);
    return o;
  }
  // Beyond the baseline's run, whatever the input: room for how a machine maps the program's
  // libraries and stacks from one run to the next, far below what a file of 10 or 100 MB held
  // in memory would take.
  static constexpr long slackkb = 2048;
  long baselinekb_ = 0;
};

const std::string tail = counted(3, "PAYMETH.CTL") + counted(3, "SHIPPERS.CTL") + "| Done\n";

TEST_F(hostile, ahundredmegabytelinewithnolinefeed) {
  // One item, then a terminator line of 100 MB that ends the file.
  const std::string head = "Yarn\nSkein\n6.95\n0.25\n";
  outcome o = catalog([&](const fs::path& p) {
    generate(p, head.size() + 100'000'000, [&, first = true](std::string& b) mutable {
      if (first) b = head + "&";
      first = false;
      b.resize(1 << 20, 'x');
    });
  });
  EXPECT_EQ(o.status, 0);
  EXPECT_EQ(o.out, console(banner + counted(1, "CATALOG.CTL") + tail));
  EXPECT_EQ(o.left["VARNOOK.CAT"], item(1, "Yarn", "Skein", 6.95f, 0.25f).b);
}

TEST_F(hostile, tenmillionemptylines) {
  // Every empty line takes a slot: the first item is over-long, its description empty.
  outcome o = catalog([](const fs::path& p) {
    generate(p, 10'000'000, [](std::string& b) { b.assign(1 << 20, '\n'); });
  });
  EXPECT_EQ(o.status, 1);
  EXPECT_EQ(o.out, console(banner + "| Compiling CATALOG.CTL\n" +
                           "ERROR! you have an item that is more than 10 lines long in "
                           "CATALOG.CTL\n\n"));
  EXPECT_EQ(o.left["VARNOOK.CAT"], "");
}

TEST_F(hostile, tenmillionterminatorsandnothingelse) {
  for (const std::string unit : {"&\n", "&\r\n"}) {
    outcome o = catalog([&](const fs::path& p) {
      generate(p, 10'000'000 * unit.size(), [&](std::string& b) { repeat(b, unit); });
    });
    EXPECT_EQ(o.status, 0);
    EXPECT_EQ(o.out, console(banner + counted(0, "CATALOG.CTL") + tail));
    EXPECT_EQ(o.left["VARNOOK.CAT"], "");
  }
}

TEST_F(hostile, manyitemsinonefile) {
  // The count goes past the 16 bits of the item number, which wraps in the records.
  const std::string unit = "Hooks\nSet\n1\n2\n&\n";
  outcome o = catalog([&](const fs::path& p) {
    generate(p, 70'000 * unit.size(), [&](std::string& b) { repeat(b, unit); });
  });
  EXPECT_EQ(o.status, 0);
  EXPECT_EQ(o.out, console(banner + counted(70'000, "CATALOG.CTL") + tail));
  EXPECT_EQ(o.left["VARNOOK.CAT"], "<" + std::to_string(70'000 * 458) + " bytes>");
  std::ifstream cat(dir() / "VARNOOK.CAT", std::ios::binary);
  for (std::int64_t nr : {1, 32767, 32768, 65536, 65537, 70'000}) {
    cat.seekg((nr - 1) * 458);
    std::string rec(458, '\0');
    cat.read(rec.data(), 458);
    EXPECT_EQ(rec, item(static_cast<std::int16_t>(nr & 0xFFFF), "Hooks", "Set", 1, 2).b) << nr;
  }
}

TEST_F(hostile, randombytes) {
  // Random bytes, with and without Ctrl-Z, and random lines of them, each closing an item
  // with the chance given: the counts and the stop that the model gives.
  std::mt19937 rng(7);
  auto bytes = [&](std::size_t size, bool ctrlz) {
    std::string s(size, '\0');
    for (char& c : s) {
      unsigned b = ctrlz ? rng() % 256 : rng() % 255;
      c = static_cast<char>(!ctrlz && b >= 26 ? b + 1 : b);
    }
    return s;
  };
  auto lines = [&](std::size_t size, unsigned closing) {
    std::string s;
    while (s.size() < size) {
      std::string line = bytes(rng() % 60, false);
      for (char& c : line) c = c == '\n' ? ' ' : c;
      if (rng() % closing == 0) line.insert(0, "&");
      if (rng() % 8 == 0) line.insert(0, rng() % 2 ? "*" : ";");
      s += line + (rng() % 2 ? "\r\n" : "\n");
    }
    return s;
  };
  const std::string cases[] = {bytes(1 << 20, true), bytes(1 << 20, false), lines(1 << 20, 3),
                               lines(1 << 14, 2)};
  for (const std::string& c : cases) {
    outline want = model(c, 10);
    std::string what = std::to_string(want.count) + (want.overlong ? " and over-long" : "");
    outcome o = catalog([&](const fs::path& p) { put({{p.filename().string(), c}}); });
    EXPECT_EQ(o.status, want.overlong ? 1 : 0) << what;
    std::string begin = console(banner + "| Compiling CATALOG.CTL\n");
    EXPECT_EQ(o.out.substr(0, begin.size()), begin) << what;
    if (!want.overlong) {
      EXPECT_EQ(o.out, console(banner + counted(want.count, "CATALOG.CTL") + tail)) << what;
    }
    EXPECT_EQ(o.left["VARNOOK.CAT"].size(), want.count * 458) << what;
  }
}

TEST_F(hostile, fileendinginsidealine) {
  const std::string one = "Yarn\nSkein\n6.95\n0.25\n&\n";
  struct {
    std::string bytes;
    std::uint64_t count;
  } cases[] = {
      {one + "Tools\nSwi", 1},                // inside a data line: the open item is dropped
      {one + "Tools\nSwift\n45\n1.8\n&", 2},  // inside its terminator line: written
      {one + "Tools\r\nSwift\r\n45\r", 1},
      {one.substr(0, one.size() - 1), 1},
  };
  for (const auto& c : cases) {
    outcome o = catalog([&](const fs::path& p) { put({{p.filename().string(), c.bytes}}); });
    EXPECT_EQ(o.status, 0) << c.bytes;
    EXPECT_EQ(o.out, console(banner + counted(c.count, "CATALOG.CTL") + tail)) << c.bytes;
    std::string want = item(1, "Yarn", "Skein", 6.95f, 0.25f).b;
    if (c.count == 2) want += item(2, "Tools", "Swift", 45, 1.8f).b;
    EXPECT_EQ(o.left["VARNOOK.CAT"], want) << c.bytes;
  }
}

TEST_F(hostile, recompilingoveralargeroutputgivesthesamefiles) {
  // As an operator recompiles: the outputs are there, VARNOOK.CAT larger than it will be, and
  // what replaces it is large enough to be written out to the disk as it grows.
  put(examples());
  std::string unit = "Tools\nSwift\n45\n1.8\n";
  for (int note = 0; note < 6; ++note) unit += std::string(79, 'n') + "\n";
  unit += "&\n";
  const std::uint64_t items = 30'000;  // 13.7 MB of records: the files compare byte by byte
  ASSERT_LT(items * 458, bigfile);
  generate(dir() / "CATALOG.CTL", items * unit.size(), [&](std::string& b) { b = unit; });
  outcome fresh = run();
  ASSERT_EQ(fresh.status, 0);
  ASSERT_EQ(fresh.left["VARNOOK.CAT"].size(), items * 458);
  generate(dir() / "VARNOOK.CAT", 15 << 20, [](std::string& b) { b = std::string(1 << 16, 'x'); });
  outcome again = run();
  EXPECT_EQ(again.status, 0);
  EXPECT_EQ(again.out, fresh.out);
  EXPECT_TRUE(again.left == fresh.left) << "the files differ";
}

// The compiler keeps little on its stack: a stack of 256 KiB, a quarter of what a thread of its
// own gets on some systems, compiles the examples and a large catalog to the same files.
TEST_F(hostile, compilesthesamewithasmallstack) {
#if defined(_WIN32) || defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
  GTEST_SKIP() << "needs prlimit, and a build whose checks keep to a small stack";
#else
  const char* prlimit = "/usr/bin/prlimit";
  if (!fs::exists(prlimit)) GTEST_SKIP() << "needs " << prlimit;
  put(examples());
  largecatalog(dir() / "CATALOG.CTL");
  outcome plain = run();
  ASSERT_EQ(plain.status, 0);
  for (const char* name : {"VARNOOK.CAT", "VARNOOK.PAY", "VARNOOK.SHP"}) fs::remove(dir() / name);
  vcompile = std::string(prlimit) + " --stack=262144 " + vcompile;
  outcome small = run();
  EXPECT_EQ(small.status, 0);
  EXPECT_EQ(small.out, plain.out);
  EXPECT_TRUE(small.left == plain.left) << "the files differ";
#endif
}

// Where no thread can be had, as for a user at the process limit of a container, the run is done
// in line with the same report, files and status.
TEST_F(hostile, compilesthesamewithnothreadtobehad) {
#ifdef _WIN32
  GTEST_SKIP() << "needs a process limit for a user";
#else
  const char* setpriv = "/usr/bin/setpriv";
  const char* prlimit = "/usr/bin/prlimit";
  if (geteuid() != 0 || !fs::exists(setpriv) || !fs::exists(prlimit))
    GTEST_SKIP() << "needs root, " << setpriv << " and " << prlimit << " to run as nobody";
  put(examples());
  largecatalog(dir() / "CATALOG.CTL");
  outcome threaded = run();
  ASSERT_EQ(threaded.status, 0);
  for (const char* name : {"VARNOOK.CAT", "VARNOOK.PAY", "VARNOOK.SHP"}) fs::remove(dir() / name);
  // nobody writes in dir() and runs a copy of vcompile beside it, whatever lies above.
  fs::permissions(dir(), fs::perms::all);
  fs::permissions(root_, fs::perms::owner_all | fs::perms::group_exec | fs::perms::others_exec);
  fs::copy_file(program(VCOMPILE), root_ / "vcompile");
  // A sanitized build's leak check needs a thread of its own at exit: it is left out there.
  const std::string limit = "/usr/bin/env ASAN_OPTIONS=detect_leaks=0 " + std::string(setpriv) +
                            " --reuid=nobody --regid=nogroup --clear-groups " + prlimit +
                            " --nproc=1 ";
  if (runin(dir(), limit + "/bin/sh -c '/bin/true & wait' 2>/dev/null") == 0)
    GTEST_SKIP() << "the process limit lets nobody start a process here";
  vcompile = limit + "../vcompile";
  outcome alone = run();
  EXPECT_EQ(alone.status, 0);
  EXPECT_EQ(alone.out, threaded.out);
  EXPECT_TRUE(alone.left == threaded.left) << "the files differ";
#endif
}

}  // namespace

}  // namespace varnook
