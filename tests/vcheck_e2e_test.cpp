// Runs the built vcheck in a fresh directory, as an operator would.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "tests/support/examples.h"
#include "tests/support/run.h"
#include "tests/support/shop.h"
#include "tests/support/tempdir.h"

namespace varnook {

namespace {

namespace fs = std::filesystem;

class vcheck : public testing::Test {
 protected:
  void SetUp() override { root_ = freshdir("vcheck"); }
  void TearDown() override { fs::remove_all(root_); }

  void put(const std::string& name, const std::string& bytes) {
    std::ofstream(root_ / name, std::ios::binary) << bytes;
  }
  // The files beside CATALOG.CTL that a fix may have left: its name and more.
  int besides() const {
    int n = 0;
    for (const auto& e : fs::directory_iterator(root_))
      n += e.path().filename().string().starts_with("CATALOG.CTL.");
    return n;
  }
  captured run(const std::string& args) {
    return runcaptured(root_, "\"" + program(VCHECK) + "\" " + args, root_);
  }
  fs::path root_;
};

TEST_F(vcheck, findsnothingintheshippedexamples) {
  copyexamples(root_);
  captured o = run("");
  EXPECT_EQ(o.status, 0);
  EXPECT_EQ(o.out, console("CATALOG.CTL: 12 items, 0 errors, 0 warnings\n"
                           "PAYMETH.CTL: 3 records, 0 errors, 0 warnings\n"
                           "SHIPPERS.CTL: 3 records, 0 errors, 0 warnings\n"));
  EXPECT_EQ(o.err, "");
}

TEST_F(vcheck, reportsfindingsbylineandsetsthestatus) {
  put("catalog.ctl", "Yarn\nAlpaca\n8,50\n0.13\n&\n");
  put("old-shippers", "Post\n1\n2\n3\n4\n&\n");
  put("PAYMETH.CTL", "Cash\n0\n\n0\n0\n&\n");
  captured o = run("catalog.ctl --type=shp old-shippers PAYMETH.CTL");
  EXPECT_EQ(o.status, 1);
  EXPECT_EQ(o.out, console("catalog.ctl:2:1: warning: not a number: first price (pricea) is "
                           "stored as 0\n"
                           "catalog.ctl:3:2: warning: the number ends here and the rest is "
                           "ignored: first weight (weighta) is stored as 8; write 8.50\n"
                           "catalog.ctl:5: warning: record has only 4 data lines, so it leaves "
                           "second weight (weightb) 0; give each a line of its own\n"
                           "catalog.ctl: 1 record, 0 errors, 3 warnings\n"
                           "old-shippers: 1 record, 0 errors, 0 warnings\n"
                           "PAYMETH.CTL:3: warning: empty line as first weight (weighta): first "
                           "weight (weighta) is stored as 0; write a number here, or remove this "
                           "line if first weight (weighta) is on the next\n"
                           "PAYMETH.CTL: 1 record, 0 errors, 1 warning\n"));
  // Without --type, the name tells the kind; the default files are found without regard to case.
  o = run("catalog.ctl");
  EXPECT_EQ(o.status, 1);
  EXPECT_EQ(o.out, console("catalog.ctl:3:2: warning: the number ends here and the rest is "
                           "ignored: price is stored as 8; write 8.50\n"
                           "catalog.ctl: 1 item, 0 errors, 1 warning\n"));
  EXPECT_EQ(run("").out.substr(0, 12), "catalog.ctl:");
}

TEST_F(vcheck, failswithstatustwo) {
  put("CATALOG.CTL", "A\nB\n1\n2\n&\n");
  put("notes.txt", "A\nB\n1\n2\n&\n");
  put("VARNOOK.CAT", "Merino wool" + std::string(447, '\0'));  // one record of 458 bytes
  fs::create_directories(root_ / "PAYMETH.CTL");
  struct {
    std::string args, out, err;
  } cases[] = {
      {"--bogus", "", "vcheck: unknown option --bogus (vcheck --help tells more)\n"},
      {"--type xyz a", "", "vcheck: --type needs cat, pay or shp (vcheck --help tells more)\n"},
      {"nosuch.ctl", "nosuch.ctl: error: no such file\nnosuch.ctl: not checked\n", ""},
      {"--dry-run CATALOG.CTL", "",
       "vcheck: --dry-run goes with --fix (vcheck --help tells more)\n"},
      {"notes.txt",
       "notes.txt: error: can't tell its kind from its name: use --type cat|pay|shp\n"
       "notes.txt: not checked\n",
       ""},
      // A compiled file, by any name and of any kind given, is not read as a control file.
      {"VARNOOK.CAT --type=shp VARNOOK.CAT",
       "VARNOOK.CAT: error: this is a compiled file, not a control file: vdump shows its "
       "records, and vdump --ctl gives back the control file it was compiled from\n"
       "VARNOOK.CAT: not checked\n"
       "VARNOOK.CAT: error: this is a compiled file, not a control file: vdump shows its "
       "records, and vdump --ctl gives back the control file it was compiled from\n"
       "VARNOOK.CAT: not checked\n",
       ""},
      {"PAYMETH.CTL CATALOG.CTL",
       "PAYMETH.CTL: error: can't open: it is a directory\nPAYMETH.CTL: not checked\n"
       "CATALOG.CTL: 1 item, 0 errors, 0 warnings\n",
       ""},
  };
  for (const auto& c : cases) {
    captured o = run(c.args);
    EXPECT_EQ(o.status, 2) << c.args;
    EXPECT_EQ(o.out, console(c.out)) << c.args;
    EXPECT_EQ(o.err, console(c.err)) << c.args;
  }
  captured o;
#ifndef _WIN32
  if (fs::exists("/proc/self/mem")) {  // opens, but fails at the first read
    fs::create_symlink("/proc/self/mem", root_ / "SHIPPERS.CTL");
    o = run("SHIPPERS.CTL");
    EXPECT_EQ(o.status, 2);
    EXPECT_EQ(o.out,
              "SHIPPERS.CTL: error: can't read: the file is checked only up to here\n"
              "SHIPPERS.CTL: 0 records, 1 error, 0 warnings\n");
  }
#endif
}

#ifdef PEAKRUN
// vcheck streams: its memory does not grow with the control file.
// A report that cannot be written is no clean bill: vcheck says so and fails.
TEST_F(vcheck, anunwritablereportfails) {
  if (!fs::exists("/dev/full")) GTEST_SKIP() << "no /dev/full here";
  copyexamples(root_);
  captured o = runcaptured(root_, "\"" + program(VCHECK) + "\"", root_, "/dev/full");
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
    const peaked p = runpeak(
        root_, "\"" + program(VCHECK) + "\" CATALOG.CTL >\"" + (root_ / "stdout").string() + "\"",
        root_ / "peak");
    EXPECT_EQ(p.status, 1);
    return p.kb;
  };
  long small = peak(10000), large = peak(200000);  // 1.7 MB and 33 MB
  EXPECT_GT(small, 0);
  EXPECT_LE(large, small + 2048) << "1.7 MB catalog " << small << " kB";
  std::printf("peak memory %ld kB (1.7 MB catalog %ld kB)\n", large, small);
}
#endif

// Every control file that vdump --ctl gives back, from the examples and from a generated shop,
// passes with nothing to report.
TEST_F(vcheck, findsnothinginwhatvdumpgivesback) {
  copyexamples(root_);
  for (int shop = 0; shop < 2; ++shop) {
    if (shop == 1) {  // a shop of some thousands of records, its long descriptions among them
      std::string cat, pay, shp;
      rng r(5);
      gencatalog(cat, r, 0, 20000);
      genpaymeth(pay, r, 0, 2000);
      genshippers(shp, r, 0, 2000);
      put("CATALOG.CTL", cat);
      put("PAYMETH.CTL", pay);
      put("SHIPPERS.CTL", shp);
    }
    ASSERT_EQ(runin(root_, "\"" + program(VCOMPILE) + "\" >compiled"), 0);
    fs::create_directories(root_ / "back");
    for (const char* n : {"CATALOG", "PAYMETH", "SHIPPERS"}) {
      std::string ext = n[0] == 'C' ? "CAT" : n[0] == 'P' ? "PAY" : "SHP";
      ASSERT_EQ(
          runin(root_, "\"" + program(VDUMP) + "\" --ctl VARNOOK." + ext + " >back/" + n + ".CTL"),
          0);
    }
    captured o = run("back/CATALOG.CTL back/PAYMETH.CTL back/SHIPPERS.CTL");
    EXPECT_EQ(o.status, 0) << o.out;
    EXPECT_EQ(o.out.find("warning:"), std::string::npos) << o.out;
    EXPECT_EQ(o.out.find("error:"), std::string::npos) << o.out;
    EXPECT_NE(o.out.find("back/CATALOG.CTL: " + std::string(shop ? "20000" : "12") + " items"),
              std::string::npos)
        << o.out;
  }
}

// Names are found as vcompile finds them: without regard to case, the lower-case one first.
TEST_F(vcheck, findsnamesasvcompiledoes) {
  put("CATALOG.CTL", "Yarn\nMerino\n6.95\n0.25\n&\n");
  captured o = run("catalog.ctl");
  EXPECT_EQ(o.status, 0);
  EXPECT_EQ(o.out, console("CATALOG.CTL: 1 item, 0 errors, 0 warnings\n"));
  put("catalog.ctl", "Yarn\nMerino\n6,95\n0.25\n&\n");
  if (fs::equivalent(root_ / "catalog.ctl", root_ / "CATALOG.CTL"))
    return;  // one name, as on Windows
  for (const char* args : {"", "CATALOG.CTL"}) {
    o = run(args);
    EXPECT_EQ(o.status, *args ? 1 : 2) << args;  // no PAYMETH.CTL, no SHIPPERS.CTL
    EXPECT_EQ(o.out.substr(0, o.out.find("catalog.ctl: 1 item")),
              "catalog.ctl: warning: CATALOG.CTL is there too, a name that differs only in case: "
              "vcompile reads catalog.ctl, and so does vcheck; remove or rename the other\n"
              "catalog.ctl:3:2: warning: the number ends here and the rest is ignored: price is "
              "stored as 6; write 6.95\n")
        << args;
  }  // The warning alone is counted, and sets the status.
  put("catalog.ctl", "Yarn\nMerino\n6.95\n0.25\n&\n");
  o = run("CATALOG.CTL");
  EXPECT_EQ(o.status, 1);
  EXPECT_EQ(o.out,
            "catalog.ctl: warning: CATALOG.CTL is there too, a name that differs only in "
            "case: vcompile reads catalog.ctl, and so does vcheck; remove or rename the "
            "other\n"
            "catalog.ctl: 1 item, 0 errors, 1 warning\n");
}

// A file's name reaches the terminal only as characters that print, on every line.
TEST_F(vcheck, escapesfilenames) {
#ifdef _WIN32
  GTEST_SKIP() << "Windows allows no control character in a name";
#endif
  put("x\x1b]0;PWNED\a.CTL", "Yarn\nMerino\n6,95\n0.25\n&\n");
  captured o = run("--type cat x*.CTL");
  EXPECT_EQ(o.status, 1);
  EXPECT_EQ(o.out,
            "x\\x1B]0;PWNED\\x07.CTL:3:2: warning: the number ends here and the rest is ignored: "
            "price is stored as 6; write 6.95\n"
            "x\\x1B]0;PWNED\\x07.CTL: 1 item, 0 errors, 1 warning\n");
}

// --fix --replace writes each character that code page 437 lacks as its stand-in, and says so;
// what has no stand-in still leaves the file as it was.
TEST_F(vcheck, replacesonlywhenasked) {
  const std::string text = "Yarn\nPrix 5 \xe2\x82\xac \xe2\x80\x93 bon\n6.95\n0.25\n&\n";
  put("CATALOG.CTL", text);
  captured o = run("CATALOG.CTL");
  EXPECT_EQ(o.status, 1);
  EXPECT_NE(o.out.find(console("CATALOG.CTL: 1 item, 2 errors, 1 warning\n")), std::string::npos)
      << o.out;
  // Both count a column in bytes of the file, so that the fix names the place the check named.
  EXPECT_NE(o.out.find("CATALOG.CTL:2:12: error: "), std::string::npos) << o.out;
  o = run("--fix --replace CATALOG.CTL");
  EXPECT_EQ(o.status, 0);
  EXPECT_EQ(o.out, console("CATALOG.CTL:1: note: fixed: converted the text from UTF-8 to code "
                           "page 437, which the shop shows\n"
                           "CATALOG.CTL:2:8: note: fixed: replaced \"\u20ac\" with \"EUR\", which "
                           "code page 437 has\n"
                           "CATALOG.CTL:2:12: note: fixed: replaced \"\u2013\" with \"-\", which "
                           "code page 437 has\n"
                           "CATALOG.CTL: fixed: written back with 3 changes\n"
                           "CATALOG.CTL: 1 item, 0 errors, 0 warnings\n"));
  EXPECT_EQ(slurp(root_ / "CATALOG.CTL"), "Yarn\nPrix 5 EUR - bon\n6.95\n0.25\n&\n");
  const std::string snow = "Yarn\nSnow \xe2\x98\x83 \xe2\x80\x93\n6.95\n0.25\n&\n";
  put("CATALOG.CTL", snow);
  o = run("--fix --replace CATALOG.CTL");
  EXPECT_EQ(o.status, 1);
  EXPECT_EQ(slurp(root_ / "CATALOG.CTL"), snow);
  EXPECT_EQ(run("--replace CATALOG.CTL").status, 2);  // --replace goes with --fix
}

// --fix writes back only what it could repair as a whole, keeping the file's own line ends, and
// --dry-run writes nothing.
TEST_F(vcheck, fixesinplace) {
  const std::string bad =
      "\xef\xbb\xbf; Catalog\r\nLaine\r\nM\xc3\xa9rinos\r\n6.95\r\n0.25\r\n  &\r\n";
  const std::string good = "; Catalog\r\nLaine\r\nM\x82rinos\r\n6.95\r\n0.25\r\n&\r\n";
  put("CATALOG.CTL", bad);
  captured o = run("--fix --dry-run CATALOG.CTL");
  EXPECT_EQ(o.status, 1);
  EXPECT_EQ(o.out, console("CATALOG.CTL:1:1: note: would fix: removed the UTF-8 byte-order mark\n"
                           "CATALOG.CTL:1: note: would fix: converted the text from UTF-8 to code "
                           "page 437, which the shop shows\n"
                           "CATALOG.CTL:6:1: note: would fix: removed 2 spaces before \"&\"\n"
                           "CATALOG.CTL: not written (--dry-run); as fixed, it would read:\n"
                           "CATALOG.CTL: 1 item, 0 errors, 0 warnings\n"));
  EXPECT_EQ(slurp(root_ / "CATALOG.CTL"), bad);
  o = run("--fix CATALOG.CTL");
  EXPECT_EQ(o.status, 0);
  EXPECT_EQ(o.out, console("CATALOG.CTL:1:1: note: fixed: removed the UTF-8 byte-order mark\n"
                           "CATALOG.CTL:1: note: fixed: converted the text from UTF-8 to code "
                           "page 437, which the shop shows\n"
                           "CATALOG.CTL:6:1: note: fixed: removed 2 spaces before \"&\"\n"
                           "CATALOG.CTL: fixed: written back with 3 changes\n"
                           "CATALOG.CTL: 1 item, 0 errors, 0 warnings\n"));
  EXPECT_EQ(slurp(root_ / "CATALOG.CTL"), good);
  EXPECT_EQ(besides(), 0) << "no new file is left";
  o = run("--fix CATALOG.CTL");  // nothing left to do
  EXPECT_EQ(o.status, 0);
  EXPECT_EQ(o.out, console("CATALOG.CTL: 1 item, 0 errors, 0 warnings\n"));

  // A character that code page 437 lacks: nothing is written, and the rest is still reported.
  const std::string euro = "Yarn\nMerino\n6,95\nPrix 5 \xe2\x82\xac\n&\n";
  put("CATALOG.CTL", euro);
  o = run("--fix CATALOG.CTL");
  EXPECT_EQ(o.status, 1);
  EXPECT_EQ(o.out.substr(0, o.out.find("CATALOG.CTL:3:2")),
            console("CATALOG.CTL:4:8: error: can't fix: \"\u20ac\" has no character in code page "
                    "437, which the shop shows; write \"EUR\" instead, or let vcheck --fix "
                    "--replace do it\n"
                    "CATALOG.CTL: not fixed: the file is left as it was\n"));
  EXPECT_EQ(slurp(root_ / "CATALOG.CTL"), euro);
}

// A file of two names is not fixed: the fixed file would replace one name alone, and the two
// would part without a word.
TEST_F(vcheck, refusestofixafileofseveralnames) {
  const std::string text = "\xef\xbb\xbfYarn\nMerino\n6.95\n0.25\n&\n";
  put("CATALOG.CTL", text);
  std::error_code ec;
  fs::create_hard_link(root_ / "CATALOG.CTL", root_ / "shop.ctl", ec);
  if (ec) GTEST_SKIP() << "no hard links here: " << ec.message();
  captured o = run("--fix CATALOG.CTL");
  EXPECT_EQ(o.status, 2);
  EXPECT_EQ(o.out, console("CATALOG.CTL: error: it has 2 names (hard links), and the fixed file "
                           "would replace this one alone, so it is not fixed; fix a copy and "
                           "copy it back over it\n"
                           "CATALOG.CTL: not checked\n"));
  EXPECT_EQ(slurp(root_ / "CATALOG.CTL"), text);
  EXPECT_TRUE(fs::equivalent(root_ / "CATALOG.CTL", root_ / "shop.ctl"));
  EXPECT_EQ(besides(), 0);
}

// A write that fails leaves the file as it was and no new file beside it.
TEST_F(vcheck, afailedfixleavesthefile) {
#ifdef _WIN32
  GTEST_SKIP() << "needs a limit on file sizes";
#else
  // The disk full: no file may grow past 1 KiB, and the signal that would end vcheck is ignored.
  std::string big;
  while (big.size() < 8192) big += "Yarn\nMerino wool skein, 100 g\n6.95\n0.25\n&\n";
  big += "Yarn\nAlpaca\n8.50\n0.13\n &\n";  // a report shorter than the limit
  put("CATALOG.CTL", big);
  int st = runin(
      root_, "trap '' XFSZ; ulimit -f 2; \"" + program(VCHECK) + "\" --fix CATALOG.CTL >stdout");
  EXPECT_EQ(st, 2);
  std::string out = slurp(root_ / "stdout");
  EXPECT_NE(out.find("CATALOG.CTL: error: can't write it: File too large; the file is left as it "
                     "was\n"),
            std::string::npos)
      << out;
  EXPECT_EQ(slurp(root_ / "CATALOG.CTL"), big);
  EXPECT_EQ(besides(), 0) << "no new file is left";
#endif
}

// Memory running out (--fix holds the file and its repair) is said, with status 2, and the
// file is left as it was.
TEST_F(vcheck, runningoutofmemoryisnoabort) {
#if defined(_WIN32) || defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
  GTEST_SKIP() << "needs prlimit, and a build whose checks reserve no memory of their own";
#else
  const char* prlimit = "/usr/bin/prlimit";
  if (!fs::exists(prlimit)) GTEST_SKIP() << "needs " << prlimit;
  std::string big = "\xEF\xBB\xBF";  // a byte-order mark to fix
  while (big.size() < (32u << 20)) big += "Yarn\nMerino wool skein\n6.95\n0.25\n&\n";
  put("CATALOG.CTL", big);
  captured o = runcaptured(
      root_, std::string(prlimit) + " --as=120000000 \"" + program(VCHECK) + "\" --fix CATALOG.CTL",
      root_);
  EXPECT_EQ(o.status, 2);
  EXPECT_EQ(o.err, "vcheck: out of memory\n");
  EXPECT_TRUE(slurp(root_ / "CATALOG.CTL") == big);
  EXPECT_EQ(besides(), 0) << "no new file is left";
#endif
}

TEST_F(vcheck, helps) {
  captured o = run("--help");
  EXPECT_EQ(o.status, 0);
  EXPECT_EQ(o.out.substr(0, 14), "usage: vcheck ");
  EXPECT_EQ(o.err, "");
}

}  // namespace

}  // namespace varnook
