// Runs the built vcompile in a fresh directory and checks its report, its exit status and
// every byte of every file it leaves there.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <string>

#include "tests/support/harness.h"
#include "tests/support/image.h"

#ifndef _WIN32
#include <sys/stat.h>
#endif

namespace varnook {

namespace {

// The example shop's records, written out from the control files by hand.
std::string examplecat() {
  image items[] = {
      item(1, "Yarn", "Merino wool skein, 100 g, forest green", 6.95f, 0.25f,
           {"Machine washable at 30 degrees.", "Dye lot may vary slightly."}),
      item(2, "Yarn", "Alpaca blend skein, 50 g, natural cream", 8.50f, 0.13f,
           {"Soft, warm and light."}),
      item(3, "Yarn", "Cotton dishcloth yarn, 4 colours", 4.25f, 0.20f),
      item(4, "Needles", "Bamboo knitting needles, 4 mm pair", 5.75f, 0.05f, {"Length 35 cm."}),
      item(5, "Needles", "Circular needle set, 9 sizes, with case", 32.00f, 0.60f,
           {"Sizes 2.5 mm to 6 mm.", "Interchangeable cables of 60, 80 and 100 cm.",
            "Zippered case included."}),
      item(6, "Hooks", "Aluminium crochet hooks, set of 8", 12.40f, 0.15f),
      item(7, "Patterns", "Fisherman's sweater pattern booklet", 3.50f, 0.10f,
           {"Sizes S to XXL.", "Skill level: intermediate."}),
      item(8, "Patterns", "Baby blanket patterns, 12 designs", 4.99f, 0.12f),
      item(9, "Tools", "Wooden yarn swift, table clamp", 45.00f, 1.80f,
           {"Opens to 60 cm.", "Ships partly assembled.", "Clamp fits tables up to 5 cm thick."}),
      item(10, "Tools", "Ball winder, hand operated", 24.95f, 0.90f),
      item(11, "Tools", "Stitch markers, pack of 50", 2.25f, 0.02f, {"Assorted colours."}),
      item(12, "Gifts", "Gift voucher, any amount from 10", 10.00f, 0,
           {"Sent by post on card.", "Choose the amount at checkout.", "Valid for two years.",
            "Can be used in the shop or by mail order.", "Not exchangeable for cash.",
            "One voucher per order."}),
  };
  std::string all;
  for (const auto& i : items) all += i.b;
  return all;
}

std::string examplepay() {
  return payrec("Cheque or money order", 0, "", 0, 0).b +
         payrec("Visa", 1, "#### #### #### ####", 2500, 0.35f).b +
         payrec("MasterCard", 2, "#### #### #### ####", 2500, 0.35f).b;
}

std::string exampleshp() {
  return shiprec("Parcel post", 3.50f, 2, 7.00f, 10).b +
         shiprec("Express courier", 9.75f, 5, 18.50f, 20).b +
         shiprec("Collect at the shop", 0, 100, 0, 100).b;
}

// Each pass's control file and output, and what the examples compile to, in the order of the
// passes.
const std::string ctl[] = {"CATALOG.CTL", "PAYMETH.CTL", "SHIPPERS.CTL"};
const std::string out[] = {"VARNOOK.CAT", "VARNOOK.PAY", "VARNOOK.SHP"};
const std::string good[] = {examplecat(), examplepay(), exampleshp()};
const std::uint64_t count[] = {12, 3, 3};

const std::string fullreport = banner + counted(12, "CATALOG.CTL") + counted(3, "PAYMETH.CTL") +
                               counted(3, "SHIPPERS.CTL") + "| Done\n";

// Standard output to its file, standard error to the file errout() reads.
std::string witherr(const fs::path& root) {
  return ">\"" + (root / "stdout").string() + "\" 2>\"" + (root / "stderr").string() + "\"";
}

TEST_F(e2e, compilestheexamples) {
  files in = examples();
  put(in);
  outcome o = run("--help ignored arguments", witherr(root_));
  EXPECT_EQ(o.status, 0);
  EXPECT_EQ(o.out, console(fullreport));
  EXPECT_EQ(slurp(root_ / "stderr"), "") << "a plain run says nothing on standard error";
  files want = in;
  want["VARNOOK.CAT"] = examplecat();
  want["VARNOOK.PAY"] = examplepay();
  want["VARNOOK.SHP"] = exampleshp();
  EXPECT_EQ(o.left, want);
}

TEST_F(e2e, findsnamesinanycaseandrewritesexistingoutput) {
  files in = examples();
  put({{"catalog.ctl", in["CATALOG.CTL"]},
       {"PayMeth.Ctl", in["PAYMETH.CTL"]},
       {"SHIPPERS.CTL", in["SHIPPERS.CTL"]},
       {"varnook.cat", std::string(1000, 'x')}});
  outcome o = run();
  EXPECT_EQ(o.status, 0);
  EXPECT_EQ(o.out, console(fullreport));
  EXPECT_EQ(o.left, (files{{"catalog.ctl", in["CATALOG.CTL"]},
                           {"PayMeth.Ctl", in["PAYMETH.CTL"]},
                           {"SHIPPERS.CTL", in["SHIPPERS.CTL"]},
                           {"varnook.cat", examplecat()},
                           {"VARNOOK.PAY", examplepay()},
                           {"VARNOOK.SHP", exampleshp()}}));
  // Two names that differ in case only, where the file system keeps both: the lower-case one is
  // compiled, into the lower-case output, and the others are left as they are.
  put({{"CATALOG.CTL", "Junk\n&\n"}, {"VARNOOK.CAT", "other"}});
  if (run().left.count("CATALOG.CTL") == 0) GTEST_SKIP() << "names here are one in any case";
  o = run();
  EXPECT_EQ(o.status, 0);
  EXPECT_EQ(o.out, console(fullreport));
  EXPECT_EQ(o.left["varnook.cat"], examplecat());
  EXPECT_EQ(o.left["VARNOOK.CAT"], "other");
  EXPECT_EQ(o.left["CATALOG.CTL"], "Junk\n&\n");
}

TEST_F(e2e, emptycontrolfilesgiveemptyoutput) {
  put({{"CATALOG.CTL", ""}, {"PAYMETH.CTL", "* nothing yet\r\n&\r\n"}, {"SHIPPERS.CTL", "\x1a"}});
  outcome o = run();
  EXPECT_EQ(o.status, 0);
  EXPECT_EQ(o.out, console(banner + counted(0, "CATALOG.CTL") + counted(0, "PAYMETH.CTL") +
                           counted(0, "SHIPPERS.CTL") + "| Done\n"));
  EXPECT_EQ(o.left["VARNOOK.CAT"], "");
  EXPECT_EQ(o.left["VARNOOK.PAY"], "");
  EXPECT_EQ(o.left["VARNOOK.SHP"], "");
}

// A missing control file stops the run there: the passes before it are complete, its own
// compiled file and those after it keep what they held.
TEST_F(e2e, amissingcontrolfilekeepstheoldfiles) {
  files in = examples();
  struct {
    files put;
    std::string report;
    files left;
  } cases[] = {
      {{{"PAYMETH.CTL", "a\n&\n"}, {"VARNOOK.CAT", "old"}},
       "Error! Can't open CATALOG.CTL\n",
       {{"PAYMETH.CTL", "a\n&\n"}, {"VARNOOK.CAT", "old"}}},
      {{{"CATALOG.CTL", in["CATALOG.CTL"]},
        {"SHIPPERS.CTL", in["SHIPPERS.CTL"]},
        {"VARNOOK.PAY", "old pay"},
        {"VARNOOK.SHP", "old shp"}},
       counted(12, "CATALOG.CTL") + "Error! Can't open PAYMETH.CTL\n",
       {{"CATALOG.CTL", in["CATALOG.CTL"]},
        {"SHIPPERS.CTL", in["SHIPPERS.CTL"]},
        {"VARNOOK.CAT", examplecat()},
        {"VARNOOK.PAY", "old pay"},
        {"VARNOOK.SHP", "old shp"}}},
  };
  for (const auto& c : cases) {
    fs::remove_all(dir());
    fs::create_directories(dir());
    put(c.put);
    outcome o = run();
    EXPECT_EQ(o.status, 1) << c.report;
    EXPECT_EQ(o.out, console(banner + c.report));
    EXPECT_EQ(o.left, c.left) << c.report;
  }
}

// A named pipe at p.
void makepipe(const fs::path& p) {
#ifdef _WIN32
  static_cast<void>(p);
#else
  ASSERT_EQ(mkfifo(p.c_str(), 0644), 0) << p;
#endif
}

// A control file or an output file that fails in one of the passes: the passes before it are
// complete, the failing one reports, and no later pass runs.
TEST_F(e2e, afailingfilestopstherunandkeepsearlierpasses) {
  // A pipe, which could block the run for ever, is refused as it is opened.
  enum fault { ctldir, ctlunreadable, ctlpipe, outdir, outfull, outpipe };
  const bool linux_ = fs::exists("/dev/full") && fs::exists("/proc/self/mem");
  for (fault f : {ctldir, ctlunreadable, ctlpipe, outdir, outfull, outpipe}) {
    for (int k = 0; k < 3; ++k) {
      if (!linux_ && (f == ctlunreadable || f == outfull || f == ctlpipe || f == outpipe)) continue;
      fs::remove_all(dir());
      fs::create_directories(dir());
      files want = examples();
      std::string report = banner;
      for (int i = 0; i < k; ++i) {
        report += counted(count[i], ctl[i]);
        want[out[i]] = good[i];
      }
      if (f == ctldir || f == ctlpipe) {
        want.erase(ctl[k]);
        put(want);
        if (f == ctldir)
          fs::create_directory(dir() / ctl[k]);
        else
          makepipe(dir() / ctl[k]);
        want[ctl[k]] = f == ctldir ? "<dir>" : "<pipe>";
        report += "Error! Can't open " + ctl[k] + "\n";
      } else if (f == ctlunreadable) {  // reading the memory at address 0 fails
        want.erase(ctl[k]);
        put(want);
        fs::create_symlink("/proc/self/mem", dir() / ctl[k]);
        want[ctl[k]] = "<link>";
        want[out[k]] = "";
        report += "| Compiling " + ctl[k] + "\nError! Can't read " + ctl[k] + "\n";
      } else {
        put(want);
        // The catalog's in lower case: found without regard to case.
        std::string name = k == 0 ? "varnook.cat" : out[k];
        if (f == outdir || f == outpipe) {
          if (f == outdir)
            fs::create_directory(dir() / name);
          else
            makepipe(dir() / name);
          want[name] = f == outdir ? "<dir>" : "<pipe>";
          report += "Error! Can't create " + out[k] + "\n";
        } else {
          fs::create_symlink("/dev/full", dir() / name);
          want[name] = "<link>";
          report += "| Compiling " + ctl[k] + "\nError! Can't write " + out[k] + "\n";
        }
      }
      outcome o = run();
      std::string what = "fault " + std::to_string(f) + " in " + ctl[k];
      EXPECT_EQ(o.status, 1) << what;
      EXPECT_EQ(o.out, console(report)) << what;
      EXPECT_EQ(o.left, want) << what;
    }
  }
}

// An output file that is one of the control files, by a hard or a symbolic link: its pass
// stops before creating it, so that no control file is ever truncated.
TEST_F(e2e, outputthatisacontrolfileisnotcreated) {
  struct {
    std::string link;  // the output's name in the directory
    int k;             // the pass that stops
    int target;        // the control file the output is
  } cases[] = {
      {"VARNOOK.CAT", 0, 0},  // the pass's own control file
      {"VARNOOK.PAY", 1, 0},  // an earlier pass's
      {"varnook.cat", 0, 2},  // a later pass's, the output found in lower case
      {"VARNOOK.SHP", 2, 1},
  };
#ifdef _WIN32
  const bool symlinks = false;  // making one needs rights an operator seldom has
#else
  const bool symlinks = true;
#endif

  for (bool hard : {true, false}) {
    if (!hard && !symlinks) continue;
    for (const auto& c : cases) {
      fs::remove_all(dir());
      fs::create_directories(dir());
      files want = examples();
      put(want);
      if (hard)
        fs::create_hard_link(dir() / ctl[c.target], dir() / c.link);
      else
        fs::create_symlink(ctl[c.target], dir() / c.link);
      want[c.link] = hard ? want[ctl[c.target]] : "<link>";
      std::string report = banner;
      for (int i = 0; i < c.k; ++i) {
        report += counted(count[i], ctl[i]);
        want[out[i]] = good[i];
      }
      report += "Error! Can't create " + out[c.k] + "\n";
      outcome o = run();
      std::string what = (hard ? "hard link " : "symbolic link ") + c.link + " to " + ctl[c.target];
      EXPECT_EQ(o.status, 1) << what;
      EXPECT_EQ(o.out, console(report)) << what;
      EXPECT_EQ(o.left, want) << what;
    }
  }
  // The other way round: a control file that is a link to the output, which then holds the
  // catalog's text, is the file the output is.
  if (!symlinks) return;
  fs::remove_all(dir());
  fs::create_directories(dir());
  files want = examples();
  want["VARNOOK.CAT"] = want["CATALOG.CTL"];
  want.erase("CATALOG.CTL");
  put(want);
  fs::create_symlink("VARNOOK.CAT", dir() / "CATALOG.CTL");
  want["CATALOG.CTL"] = "<link>";
  outcome o = run();
  EXPECT_EQ(o.status, 1);
  EXPECT_EQ(o.out, console(banner + "Error! Can't create VARNOOK.CAT\n"));
  EXPECT_EQ(o.left, want);
}

// A report on a full device, or with no standard output at all (and then the files opened may
// take its descriptor): the files are compiled, nothing else is written, and the run fails.
TEST_F(e2e, unwritablereportstillcompilesbutfails) {
  if (!fs::exists("/dev/full")) GTEST_SKIP() << "no /dev/full here";
  files want = examples();
  want["VARNOOK.CAT"] = examplecat();
  want["VARNOOK.PAY"] = examplepay();
  want["VARNOOK.SHP"] = exampleshp();
  for (const char* redirect : {">/dev/full", ">&-", "<&- >&-"}) {
    fs::remove_all(dir());
    fs::create_directories(dir());
    put(examples());
    outcome o = run("", std::string(redirect) + " 2>\"" + (root_ / "stderr").string() + "\"");
    EXPECT_EQ(o.status, 1) << redirect;
    EXPECT_EQ(o.left, want) << redirect;
    EXPECT_EQ(slurp(root_ / "stderr"), "vcompile: standard output: can't write the report\n")
        << redirect;
  }
}

TEST_F(e2e, overlongitemstopsandkeepsearlierrecords) {
  const std::string eleven = "Tools\nSpinning wheel\n1\n2\n3\n4\n5\n6\n7\n8\n9\n&\n";
  files in = examples();
  struct {
    files ctl;
    std::string report;
    files want;  // outputs left
  } cases[] = {
      {{{"CATALOG.CTL", "Yarn\nSkein\n6.95\n0.25\n&\n" + eleven}},
       "ERROR! you have an item that is more than 10 lines long in CATALOG.CTL\nSpinning wheel\n",
       {{"VARNOOK.CAT", item(1, "Yarn", "Skein", 6.95f, 0.25f).b}}},
      // The description is shown with its control bytes escaped: none reaches the terminal.
      {{{"CATALOG.CTL", "Yarn\nSkein\n6.95\n0.25\n&\nTools\nWheel \x1b]0;x\x07\x1b[2J\\\x7F\n" +
                            eleven.substr(eleven.find("1\n"))}},
       "ERROR! you have an item that is more than 10 lines long in CATALOG.CTL\n"
       "Wheel \\x1B]0;x\\x07\\x1B[2J\\\\x7F\n",
       {{"VARNOOK.CAT", item(1, "Yarn", "Skein", 6.95f, 0.25f).b}}},
      {{{"PAYMETH.CTL", "Visa\n1\n####\n2500\n0.35\n&\nCash\n0\n\n0\n0\nsix\n&\n"}},
       "ERROR! Record too long in PAYMETH.CTL\n",
       {{"VARNOOK.CAT", examplecat()}, {"VARNOOK.PAY", payrec("Visa", 1, "####", 2500, 0.35f).b}}},
      {{{"SHIPPERS.CTL", "Post\n1\n2\n3\n4\n&\nCourier\n1\n2\n3\n4\n5\n&\n"}},
       "ERROR! Record Too long in SHIPPERS.CTL\n",
       {{"VARNOOK.CAT", examplecat()},
        {"VARNOOK.PAY", examplepay()},
        {"VARNOOK.SHP", shiprec("Post", 1, 2, 3, 4).b}}},
  };
  for (const auto& c : cases) {
    fs::remove_all(dir());
    fs::create_directories(dir());
    files given = in;
    for (const auto& [n, b] : c.ctl) given[n] = b;
    put(given);
    outcome o = run();
    EXPECT_EQ(o.status, 1) << c.report;
    std::string before;
    if (c.want.size() > 1) before += counted(12, "CATALOG.CTL");
    if (c.want.size() > 2) before += counted(3, "PAYMETH.CTL");
    const char* stopped = c.want.size() == 1   ? "CATALOG.CTL"
                          : c.want.size() == 2 ? "PAYMETH.CTL"
                                               : "SHIPPERS.CTL";
    EXPECT_EQ(o.out, console(banner + before + "| Compiling " + stopped + "\n" + c.report));
    files want = given;
    want.insert(c.want.begin(), c.want.end());
    EXPECT_EQ(o.left, want) << c.report;
  }
}

}  // namespace

}  // namespace varnook
