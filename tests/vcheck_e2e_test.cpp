// Runs the built vcheck in a fresh directory, as an operator would.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "tests/support/run.h"
#include "tests/support/tempdir.h"

namespace varnook {

namespace {

namespace fs = std::filesystem;

using outcome = captured;

class vcheck : public testing::Test {
 protected:
  void SetUp() override { root_ = freshdir("vcheck"); }
  void TearDown() override { fs::remove_all(root_); }

  void put(const std::string& name, const std::string& bytes) {
    std::ofstream(root_ / name, std::ios::binary) << bytes;
  }
  outcome run(const std::string& args) {
    return runcaptured(root_, "\"" + program(VCHECK) + "\" " + args, root_);
  }
  fs::path root_;
};

TEST_F(vcheck, findsnothingintheshippedexamples) {
  for (const char* n : {"CATALOG.CTL", "PAYMETH.CTL", "SHIPPERS.CTL"})
    fs::copy_file(fs::path(EXAMPLES) / n, root_ / n);
  outcome o = run("");
  EXPECT_EQ(o.status, 0);
  EXPECT_EQ(o.out, console("CATALOG.CTL: 12 items, 0 errors, 0 warnings\n"
                           "PAYMETH.CTL: 3 items, 0 errors, 0 warnings\n"
                           "SHIPPERS.CTL: 3 items, 0 errors, 0 warnings\n"));
  EXPECT_EQ(o.err, "");
}

TEST_F(vcheck, reportsfindingsbylineandsetsthestatus) {
  put("catalog.ctl", "Yarn\nAlpaca\n8,50\n0.13\n&\n");
  put("old-shippers", "Post\n1\n2\n3\n4\n&\n");
  put("PAYMETH.CTL", "Cash\n0\n\n0\n0\n&\n");
  outcome o = run("catalog.ctl --type=shp old-shippers PAYMETH.CTL");
  EXPECT_EQ(o.status, 1);
  EXPECT_EQ(o.out, console("catalog.ctl:2:1: warning: not a number: pricea is stored as 0\n"
                           "catalog.ctl:3:2: warning: the number ends here and the rest is "
                           "ignored: weighta is stored as 8; write a point, not a comma\n"
                           "catalog.ctl: 1 item, 0 errors, 2 warnings\n"
                           "old-shippers: 1 item, 0 errors, 0 warnings\n"
                           "PAYMETH.CTL: 1 item, 0 errors, 0 warnings\n"));
  // Without --type, the name tells the kind; the default files are found without regard to case.
  o = run("catalog.ctl");
  EXPECT_EQ(o.status, 1);
  EXPECT_EQ(o.out, console("catalog.ctl:3:2: warning: the number ends here and the rest is "
                           "ignored: price is stored as 8; write a point, not a comma\n"
                           "catalog.ctl: 1 item, 0 errors, 1 warning\n"));
  EXPECT_EQ(run("").out.substr(0, 12), "catalog.ctl:");
}

TEST_F(vcheck, failswithstatustwo) {
  put("CATALOG.CTL", "A\nB\n1\n2\n&\n");
  fs::create_directories(root_ / "PAYMETH.CTL");
  struct {
    std::string args, out, err;
  } cases[] = {
      {"--bogus", "", "vcheck: unknown option --bogus (vcheck --help tells more)\n"},
      {"--type xyz a", "", "vcheck: --type needs cat, pay or shp (vcheck --help tells more)\n"},
      {"notes.txt", "notes.txt: error: can't tell its kind from its name: use --type cat|pay|shp\n",
       ""},
      {"PAYMETH.CTL CATALOG.CTL",
       "PAYMETH.CTL: error: can't open: it is a directory\nPAYMETH.CTL: not checked\n"
       "CATALOG.CTL: 1 item, 0 errors, 0 warnings\n",
       ""},
  };
  for (const auto& c : cases) {
    outcome o = run(c.args);
    EXPECT_EQ(o.status, 2) << c.args;
    EXPECT_EQ(o.out, console(c.out)) << c.args;
    EXPECT_EQ(o.err, console(c.err)) << c.args;
  }
  outcome o = run("SHIPPERS.CTL");
  EXPECT_EQ(o.status, 2);
  EXPECT_EQ(o.out.substr(0, 33), "SHIPPERS.CTL: error: can't open: ");
#ifndef _WIN32
  if (fs::exists("/proc/self/mem")) {  // opens, but fails at the first read
    fs::create_symlink("/proc/self/mem", root_ / "SHIPPERS.CTL");
    o = run("SHIPPERS.CTL");
    EXPECT_EQ(o.status, 2);
    EXPECT_EQ(o.out,
              "SHIPPERS.CTL: error: can't read: the file is checked only up to here\n"
              "SHIPPERS.CTL: 0 items, 1 error, 0 warnings\n");
  }
#endif
}

#ifdef PEAKRUN
// vcheck streams: its memory does not grow with the control file.
// A report that cannot be written is no clean bill: vcheck says so and fails.
TEST_F(vcheck, anunwritablereportfails) {
  if (!fs::exists("/dev/full")) GTEST_SKIP() << "no /dev/full here";
  for (const char* n : {"CATALOG.CTL", "PAYMETH.CTL", "SHIPPERS.CTL"})
    fs::copy_file(fs::path(EXAMPLES) / n, root_ / n);
  outcome o = runcaptured(root_, "\"" + program(VCHECK) + "\"", root_, "/dev/full");
  EXPECT_EQ(o.status, 2);
  EXPECT_EQ(o.err, "vcheck: can't write the report\n");
}

TEST_F(vcheck, keepsitsmemoryflat) {
  auto peak = [&](std::size_t items) {
    std::string text;
    for (std::size_t i = 0; i < items; ++i)
      text += "Yarn\r\nMerino wool skein " + std::to_string(i) + "\r\n6,95\r\n0.25\r\n" +
              std::string(i % 7 * 40, 'n') + "\r\n&\r\n";
    put("CATALOG.CTL", text);
    fs::path kb = root_ / "peak";
    // Built with AddressSanitizer, vcheck would count the freed memory that the sanitizer holds
    // back from reuse, up to 256 MiB: a quarantine of 1 MiB leaves its own memory to be seen.
    EXPECT_EQ(runin(root_, "ASAN_OPTIONS=quarantine_size_mb=1 \"" + program(PEAKRUN) + "\" \"" +
                               kb.string() + "\" \"" + program(VCHECK) + "\" CATALOG.CTL >\"" +
                               (root_ / "stdout").string() + "\""),
              1);
    return std::atol(slurp(kb).c_str());
  };
  long small = peak(10000), large = peak(200000);  // 1.7 MB and 33 MB
  EXPECT_GT(small, 0);
  EXPECT_LE(large, small + 2048) << "1.7 MB catalog " << small << " kB";
  std::printf("peak memory %ld kB (1.7 MB catalog %ld kB)\n", large, small);
}
#endif

TEST_F(vcheck, helps) {
  outcome o = run("--help");
  EXPECT_EQ(o.status, 0);
  EXPECT_EQ(o.out.substr(0, 14), "usage: vcheck ");
  EXPECT_EQ(o.err, "");
}

}  // namespace

}  // namespace varnook
