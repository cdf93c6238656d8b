// Runs the built vdump on files compiled by the built vcompile, and the recovered control
// files through vcompile again.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "image.h"
#include "run.h"
#include "tempdir.h"

namespace {

namespace fs = std::filesystem;

const std::string vcompilecmd = "\"" + program(VCOMPILE) + "\"",
                  vdumpcmd = "\"" + program(VDUMP) + "\"";

void put(const fs::path& p, const std::string& bytes) {
  std::ofstream(p, std::ios::binary) << bytes;
}

struct outcome {
  int status;
  std::string out, err;
};

class vdump : public testing::Test {
 protected:
  void SetUp() override { root_ = freshdir("vdump"); }
  void TearDown() override { fs::remove_all(root_); }

  // Runs cmd in dir, its standard output going to stdout_to (or a file that is read back).
  outcome run(const fs::path& dir, const std::string& cmd, std::string stdout_to = "") {
    fs::path out = root_ / "stdout", err = root_ / "stderr";
    if (stdout_to.empty()) stdout_to = out.string();
    int status = runin(dir, cmd + " >\"" + stdout_to + "\" 2>\"" + err.string() + "\"");
    return {status, slurp(out), slurp(err)};
  }
  outcome vdump_(const std::string& args, std::string stdout_to = "") {
    return run(root_, vdumpcmd + " " + args, stdout_to);
  }
  // Compiles the examples in a directory of their own, and returns it.
  fs::path compiledexamples() {
    fs::path d = root_ / "shop";
    fs::create_directories(d);
    for (const char* n : {"CATALOG.CTL", "PAYMETH.CTL", "SHIPPERS.CTL"})
      fs::copy_file(fs::path(EXAMPLES) / n, d / n);
    EXPECT_EQ(run(d, vcompilecmd).status, 0);
    return d;
  }
  fs::path root_;
};

TEST_F(vdump, recoveredcontrolfilescompilebacktothesamebytes) {
  fs::path shop = compiledexamples(), again = root_ / "again";
  fs::create_directories(again);
  const char* names[][2] = {{"VARNOOK.CAT", "CATALOG.CTL"},
                            {"VARNOOK.PAY", "PAYMETH.CTL"},
                            {"VARNOOK.SHP", "SHIPPERS.CTL"}};
  for (auto [bin, ctl] : names) {
    outcome o = vdump_("--ctl shop/" + std::string(bin), (again / ctl).string());
    EXPECT_EQ(o.status, 0) << bin;
    EXPECT_EQ(o.err, "") << bin;
  }
  EXPECT_EQ(run(again, vcompilecmd).status, 0);
  for (auto [bin, ctl] : names) EXPECT_EQ(slurp(again / bin), slurp(shop / bin)) << bin;
  EXPECT_EQ(slurp(again / "PAYMETH.CTL").substr(0, 62),
            "; PAYMETH.CTL, recovered by vdump from shop/VARNOOK.PAY: 3 rec");
}

TEST_F(vdump, showsfilesastablestoldbyname) {
  compiledexamples();
  fs::copy_file(root_ / "shop" / "VARNOOK.SHP", root_ / "varnook.shp");
  outcome o = vdump_("shop/VARNOOK.PAY varnook.shp");
  EXPECT_EQ(o.status, 0);
  EXPECT_EQ(o.err, console(""));
  EXPECT_EQ(o.out,
            console("shop/VARNOOK.PAY: 3 paymethods records of 102 bytes\n"
                    "#  paymethod              clearbd  cardfmt              creditlimit  cardfee\n"
                    "1  Cheque or money order        0                                 0        0\n"
                    "2  Visa                         1  #### #### #### ####         2500     0.35\n"
                    "3  MasterCard                   2  #### #### #### ####         2500     0.35\n"
                    "\n"
                    "varnook.shp: 3 shippers records of 67 bytes\n"
                    "#  method               pricea  weighta  priceb  weightb\n"
                    "1  Parcel post             3.5        2       7       10\n"
                    "2  Express courier        9.75        5    18.5       20\n"
                    "3  Collect at the shop       0      100       0      100\n"));
}

TEST_F(vdump, refusesandwritesnothing) {
  std::string bytes = item(1, "Yarn", "Skein", 1, 2).b + item(1, "Yarn", "Again", 1, 2).b;
  put(root_ / "old.cat", bytes);
  outcome o = vdump_("--ctl old.cat");
  EXPECT_EQ(o.status, 1);
  EXPECT_EQ(o.out, console(""));
  EXPECT_EQ(o.err,
            console("vdump: old.cat: record 2, itemnr: it is 1, not 2: records are numbered from "
                    "1 in file order; no control file written\n"));
}

TEST_F(vdump, cutshortfileshowsitswholerecordsandfails) {
  put(root_ / "VARNOOK.DAT", shiprec("Post", 1, 2, 3, 4).b + "abc");
  outcome o = vdump_("--type shp VARNOOK.DAT");
  EXPECT_EQ(o.status, 1);
  EXPECT_EQ(o.out, console("VARNOOK.DAT: 1 shippers records of 67 bytes\n"
                           "#  method  pricea  weighta  priceb  weightb\n"
                           "1  Post         1        2       3        4\n"));
  EXPECT_EQ(
      o.err,
      console("vdump: VARNOOK.DAT: cut short: 3 bytes after record 1 are not a whole record\n"));
  EXPECT_EQ(vdump_("--ctl --type shp VARNOOK.DAT").out, "");
}

TEST_F(vdump, reportsbadfilesandcommandlines) {
  put(root_ / "notes.txt", "");
  struct {
    std::string args;
    int status;
    std::string err;
  } cases[] = {
      {"notes.txt", 1,
       "vdump: notes.txt: can't tell its kind from its name: use --type cat|pay|shp\n"},
      {"missing.cat", 1, "vdump: missing.cat: can't open: No such file or directory\n"},
      {"--frobnicate x", 2,
       "vdump: usage: unknown option --frobnicate (vdump --help tells more)\n"},
      {"", 2, "vdump: usage: no file named (vdump --help tells more)\n"},
  };
  for (const auto& c : cases) {
    outcome o = vdump_(c.args);
    EXPECT_EQ(o.status, c.status) << c.args;
    EXPECT_EQ(o.err, console(c.err)) << c.args;
  }
  outcome help = vdump_("--help");
  EXPECT_EQ(help.status, 0);
  EXPECT_EQ(help.out.substr(0, 41), console("usage: vdump [--type cat|pay|shp] FILE..."));
}

TEST_F(vdump, unwritableoutputfails) {
  if (!fs::exists("/dev/full")) GTEST_SKIP() << "no /dev/full here";
  compiledexamples();
  EXPECT_EQ(vdump_("--ctl shop/VARNOOK.CAT", "/dev/full").status, 1);
  EXPECT_EQ(vdump_("shop/VARNOOK.CAT", "/dev/full").status, 1);
}

}  // namespace
