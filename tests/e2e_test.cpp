// Runs the built vcompile in a fresh directory and checks its report, its exit status and
// every byte of every file it leaves there.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include "image.h"
#include "run.h"
#include "tempdir.h"

namespace {

namespace fs = std::filesystem;
using files = std::map<std::string, std::string>;

const std::string banner = "\nVarnook Compiler v1.0\n\n";

const std::string vcompile = program(VCOMPILE);

struct outcome {
  int status;
  std::string out;
  files left;  // every file in the directory afterwards, by name
};

class e2e : public testing::Test {
 protected:
  void SetUp() override {
    root_ = freshdir("e2e");
    fs::create_directories(dir());
  }
  void TearDown() override { fs::remove_all(root_); }

  fs::path dir() const { return root_ / "work"; }
  void put(const files& fs_) {
    for (const auto& [name, bytes] : fs_) std::ofstream(dir() / name, std::ios::binary) << bytes;
  }
  // Runs vcompile in dir() with args, its standard output going to stdout_to (or a file).
  outcome run(const std::string& args = "", std::string stdout_to = "") {
    fs::path out = root_ / "stdout";
    if (stdout_to.empty()) stdout_to = out.string();
    int status =
        runin(dir(), "\"" + vcompile + "\" " + args, stdout_to, (root_ / "stderr").string());
    outcome o{status, slurp(out), {}};
    for (const auto& e : fs::directory_iterator(dir()))
      o.left[e.path().filename().string()] = e.is_symlink()     ? "<link>"
                                             : e.is_directory() ? "<dir>"
                                                                : slurp(e.path());
    return o;
  }
  fs::path root_;
};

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

files examples() {
  files f;
  for (const char* n : {"CATALOG.CTL", "PAYMETH.CTL", "SHIPPERS.CTL"})
    f[n] = slurp(fs::path(EXAMPLES) / n);
  return f;
}

std::string counted(int n, const char* ctl) {
  return "| Compiling " + std::string(ctl) + "\n| " + std::to_string(n) +
         " records successfully compiled in " + ctl + "\n";
}

const std::string fullreport = banner + counted(12, "CATALOG.CTL") + counted(3, "PAYMETH.CTL") +
                               counted(3, "SHIPPERS.CTL") + "| Done\n";

TEST_F(e2e, compilestheexamples) {
  files in = examples();
  put(in);
  outcome o = run("--help ignored arguments");
  EXPECT_EQ(o.status, 0);
  EXPECT_EQ(o.out, console(fullreport));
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

TEST_F(e2e, missingcatalogcreatesnothing) {
  put({{"PAYMETH.CTL", "a\n&\n"}, {"VARNOOK.CAT", "old"}});
  outcome o = run();
  EXPECT_EQ(o.status, 1);
  EXPECT_EQ(o.out, console(banner + "Error! Can't open CATALOG.CTL\n"));
  EXPECT_EQ(o.left, (files{{"PAYMETH.CTL", "a\n&\n"}, {"VARNOOK.CAT", "old"}}));
}

TEST_F(e2e, missingpaymethkeepsthecatalogandtheoldfiles) {
  files in = examples();
  put({{"CATALOG.CTL", in["CATALOG.CTL"]},
       {"SHIPPERS.CTL", in["SHIPPERS.CTL"]},
       {"VARNOOK.PAY", "old pay"},
       {"VARNOOK.SHP", "old shp"}});
  outcome o = run();
  EXPECT_EQ(o.status, 1);
  EXPECT_EQ(o.out,
            console(banner + counted(12, "CATALOG.CTL") + "Error! Can't open PAYMETH.CTL\n"));
  EXPECT_EQ(o.left, (files{{"CATALOG.CTL", in["CATALOG.CTL"]},
                           {"SHIPPERS.CTL", in["SHIPPERS.CTL"]},
                           {"VARNOOK.CAT", examplecat()},
                           {"VARNOOK.PAY", "old pay"},
                           {"VARNOOK.SHP", "old shp"}}));
}

TEST_F(e2e, controlfilethatisadirectorycannotbeopened) {
  fs::create_directory(dir() / "CATALOG.CTL");
  outcome o = run();
  EXPECT_EQ(o.status, 1);
  EXPECT_EQ(o.out, console(banner + "Error! Can't open CATALOG.CTL\n"));
  EXPECT_EQ(o.left, (files{{"CATALOG.CTL", "<dir>"}}));
}

TEST_F(e2e, outputthatisadirectorycannotbecreated) {
  put({{"CATALOG.CTL", "a\nb\n&\n"}});
  fs::create_directory(dir() / "varnook.cat");
  outcome o = run();
  EXPECT_EQ(o.status, 1);
  EXPECT_EQ(o.out, console(banner + "Error! Can't create VARNOOK.CAT\n"));
  EXPECT_EQ(o.left, (files{{"CATALOG.CTL", "a\nb\n&\n"}, {"varnook.cat", "<dir>"}}));
}

TEST_F(e2e, outputonafulldeviceisreported) {
  if (!fs::exists("/dev/full")) GTEST_SKIP() << "needs /dev/full and symbolic links (POSIX)";
  files in = examples();
  put(in);
  fs::create_symlink("/dev/full", dir() / "VARNOOK.PAY");
  outcome o = run();
  EXPECT_EQ(o.status, 1);
  EXPECT_EQ(o.out, console(banner + counted(12, "CATALOG.CTL") +
                           "| Compiling PAYMETH.CTL\nError! Can't write VARNOOK.PAY\n"));
  files want = in;
  want["VARNOOK.CAT"] = examplecat();
  want["VARNOOK.PAY"] = "<link>";
  EXPECT_EQ(o.left, want);
}

TEST_F(e2e, unwritablereportstillcompilesbutfails) {
  if (!fs::exists("/dev/full")) GTEST_SKIP() << "no /dev/full here";
  put(examples());
  outcome o = run("", "/dev/full");
  EXPECT_EQ(o.status, 1);
  EXPECT_EQ(o.left["VARNOOK.CAT"], examplecat());
  EXPECT_EQ(o.left["VARNOOK.PAY"], examplepay());
  EXPECT_EQ(o.left["VARNOOK.SHP"], exampleshp());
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
    files ctl = in;
    for (const auto& [n, b] : c.ctl) ctl[n] = b;
    put(ctl);
    outcome o = run();
    EXPECT_EQ(o.status, 1) << c.report;
    std::string before;
    if (c.want.size() > 1) before += counted(12, "CATALOG.CTL");
    if (c.want.size() > 2) before += counted(3, "PAYMETH.CTL");
    const char* stopped = c.want.size() == 1   ? "CATALOG.CTL"
                          : c.want.size() == 2 ? "PAYMETH.CTL"
                                               : "SHIPPERS.CTL";
    EXPECT_EQ(o.out, console(banner + before + "| Compiling " + stopped + "\n" + c.report));
    files want = ctl;
    want.insert(c.want.begin(), c.want.end());
    EXPECT_EQ(o.left, want) << c.report;
  }
}

}  // namespace
