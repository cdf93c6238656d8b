// Runs the built vdump on files compiled by the built vcompile, and the recovered control
// files through vcompile again.
#include <gtest/gtest.h>

#include <bit>
#include <filesystem>
#include <fstream>
#include <limits>
#include <string>
#include <utility>

#include "tests/support/image.h"
#include "tests/support/run.h"
#include "tests/support/tempdir.h"

namespace varnook {

namespace {

namespace fs = std::filesystem;

const std::string vcompilecmd = "\"" + program(VCOMPILE) + "\"",
                  vdumpcmd = "\"" + program(VDUMP) + "\"";

void put(const fs::path& p, const std::string& bytes) {
  std::ofstream(p, std::ios::binary) << bytes;
}

using outcome = captured;

class vdump : public testing::Test {
 protected:
  void SetUp() override { root_ = freshdir("vdump"); }
  void TearDown() override { fs::remove_all(root_); }

  // Runs cmd in dir, its standard output going to stdout_to (or a file that is read back).
  outcome run(const fs::path& dir, const std::string& cmd, std::string stdout_to = "") {
    return runcaptured(dir, cmd, root_, std::move(stdout_to));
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

// CSV and JSON are bytes for other programs: the same on every system, CR LF in the CSV.
TEST_F(vdump, writescsvandjson) {
  put(root_ / "VARNOOK.CAT",
      item(1, "Caf\x82", "Box, \"big\" \xc4\xb4", 6.95f, -0.0f, {"", "n"}).b +
          item(2, "", "\\", std::numeric_limits<float>::infinity(),
               std::bit_cast<float>(0x7FA00001u))
              .b);
  struct {
    std::string args, want;
  } cases[] = {
      {"--csv VARNOOK.CAT",
       "itemnr,catagory,desc,price,weight,note0,note1,note2,note3,note4,note5\r\n"
       "1,Caf\u00e9,\"Box, \"\"big\"\" \u2500\u2524\",6.95,-0,,n,,,,\r\n"
       "2,,\\,inf,nan(0x7FA00001),,,,,,\r\n"},
      {"--json VARNOOK.CAT",
       "{\n  \"file\": \"VARNOOK.CAT\",\n  \"kind\": \"cat\",\n  \"recordsize\": 458,\n"
       "  \"records\": [\n"
       "    {\"itemnr\": 1, \"catagory\": \"Caf\u00e9\", \"desc\": \"Box, \\\"big\\\" "
       "\u2500\u2524\", \"price\": 6.95, \"weight\": -0, \"note0\": \"\", \"note1\": \"n\", "
       "\"note2\": \"\", \"note3\": \"\", \"note4\": \"\", \"note5\": \"\"},\n"
       "    {\"itemnr\": 2, \"catagory\": \"\", \"desc\": \"\\\\\", \"price\": \"inf\", "
       "\"weight\": \"nan(0x7FA00001)\", \"note0\": \"\", \"note1\": \"\", \"note2\": \"\", "
       "\"note3\": \"\", \"note4\": \"\", \"note5\": \"\"}\n"
       "  ]\n}\n"},
  };
  for (const auto& c : cases) {
    outcome o = vdump_(c.args);
    EXPECT_EQ(o.status, 0) << c.args;
    EXPECT_EQ(o.err, "") << c.args;
    EXPECT_EQ(o.out, c.want) << c.args;
  }
}

TEST_F(vdump, sheetsofthecompiledexamplescompilebacktothesamebytes) {
  fs::path shop = compiledexamples(), again = root_ / "again";
  fs::create_directories(again);
  const char* names[][3] = {{"VARNOOK.CAT", "cat.csv", "CATALOG.CTL"},
                            {"VARNOOK.PAY", "pay.csv", "PAYMETH.CTL"},
                            {"VARNOOK.SHP", "shp.csv", "SHIPPERS.CTL"}};
  for (auto [bin, sheet, ctl] : names) {
    EXPECT_EQ(vdump_("--csv shop/" + std::string(bin), (root_ / sheet).string()).status, 0);
    outcome o = vdump_("--ctl " + std::string(sheet), (again / ctl).string());
    EXPECT_EQ(o.status, 0) << sheet;
    EXPECT_EQ(o.err, "") << sheet;
  }
  EXPECT_EQ(run(again, vcompilecmd).status, 0);
  for (auto [bin, sheet, ctl] : names) EXPECT_EQ(slurp(again / bin), slurp(shop / bin)) << bin;
}

TEST_F(vdump, refusesasheetnamingrowandcolumn) {
  put(root_ / "shop.csv",
      "\xEF\xBB\xBFmethod,pricea,weighta,priceb,weightb\r\n"
      "Post,1,2,3,4\r\nCourier,1,2,3,four\r\n");
  outcome o = vdump_("--ctl shop.csv");
  EXPECT_EQ(o.status, 1);
  EXPECT_EQ(o.out, "");
  EXPECT_EQ(o.err, console("vdump: shop.csv: row 3, column 5 (weightb): \"four\" is not wholly a "
                           "number; no control file written\n"));
  put(root_ / "shop.csv", "method,pricea,weighta,priceb,weightb\nPost,1,2,3,4\n");
  o = vdump_("--ctl --type pay shop.csv");
  EXPECT_EQ(o.status, 1);
  EXPECT_EQ(o.err, console("vdump: shop.csv: row 1, column 1 (method): it names no field of "
                           "VARNOOK.PAY; no control file written\n"));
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
  outcome o = vdump_("--type shp VARNOOK.DAT"), cutshort = o;
  EXPECT_EQ(o.status, 1);
  EXPECT_EQ(o.out, console("VARNOOK.DAT: 1 shippers records of 67 bytes\n"
                           "#  method  pricea  weighta  priceb  weightb\n"
                           "1  Post         1        2       3        4\n"));
  EXPECT_EQ(
      o.err,
      console("vdump: VARNOOK.DAT: cut short: 3 bytes after record 1 are not a whole record\n"));
  EXPECT_EQ(vdump_("--ctl --type shp VARNOOK.DAT").out, "");
  outcome csv = vdump_("--csv --type shp VARNOOK.DAT"),
          json = vdump_("--json --type=shp VARNOOK.DAT");
  EXPECT_EQ(csv.out, "method,pricea,weighta,priceb,weightb\r\nPost,1,2,3,4\r\n");
  EXPECT_NE(json.out.find("\"records\": [\n    {\"method\": \"Post\", \"pricea\": 1"),
            std::string::npos);
  for (const outcome& o : {csv, json}) {
    EXPECT_EQ(o.status, 1);
    EXPECT_EQ(o.err, cutshort.err);
  }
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
      {"--frobnicate x", 2, "vdump: unknown option --frobnicate (vdump --help tells more)\n"},
      {"", 2, "vdump: no file named (vdump --help tells more)\n"},
      {"--csv a.cat b.cat", 2, "vdump: --csv takes one file (vdump --help tells more)\n"},
      {"--json --ctl a.cat", 2,
       "vdump: choose one of --ctl, --csv and --json (vdump --help tells more)\n"},
      {"--ctl missing.csv", 1, "vdump: missing.csv: can't open: No such file or directory\n"},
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

// Files that fail part way, or never end: each is said so, with status 1, and never taken for a
// file that ended there.
TEST_F(vdump, readsnoendlessorfailingfileasifitended) {
  if (!fs::exists("/proc/self/mem") || !fs::exists("/dev/zero"))
    GTEST_SKIP() << "needs /proc/self/mem and /dev/zero";
  struct {
    std::string args, err;
  } cases[] = {
      // Reading the memory at address 0 fails.
      {"--type cat /proc/self/mem", "vdump: /proc/self/mem: can't read: Input/output error\n"},
      {"--csv --type pay /proc/self/mem",
       "vdump: /proc/self/mem: can't read: Input/output error\n"},
      {"--ctl --type shp /proc/self/mem",
       "vdump: /proc/self/mem: can't read: Input/output error\n"},
      {"--ctl --type cat /dev/zero",
       "vdump: /dev/zero: more than 1 GiB, far more than any shop's compiled file: not read "
       "further\n"},
  };
  for (const auto& c : cases) {
    outcome o = vdump_(c.args);
    EXPECT_EQ(o.status, 1) << c.args;
    EXPECT_EQ(o.err, c.err) << c.args;
  }
}

// However large the compiled file, vdump reads it a record at a time: its peak memory on a
// catalog of 20 MB is that on one of 1 MB, in every form.
TEST_F(vdump, keepsitsmemoryflat) {
#ifndef PEAKRUN
  GTEST_SKIP() << "peak memory is measured on POSIX systems only";
#else
  auto file = [&](const std::string& name, int items) {
    std::ofstream out(root_ / name, std::ios::binary);
    for (int i = 1; i <= items; ++i)
      out << item(i, "Yarn", "Merino wool skein " + std::to_string(i), 6.95f, 0.25f, {"note"}).b;
  };
  file("SMALL.CAT", 2000);
  file("LARGE.CAT", 45000);
  for (const char* form : {"", "--csv", "--json", "--ctl"}) {
    auto peak = [&](const char* name) {
      fs::path kb = root_ / "peak";
      EXPECT_EQ(runin(root_, "ASAN_OPTIONS=quarantine_size_mb=1 \"" + program(PEAKRUN) + "\" \"" +
                                 kb.string() + "\" " + vdumpcmd + " " + form + " " + name +
                                 " >/dev/null"),
                0)
          << form << " " << name;
      return std::atol(slurp(kb).c_str());
    };
    long small = peak("SMALL.CAT"), large = peak("LARGE.CAT");
    EXPECT_GT(small, 0);
    // Room for how the allocator (a sanitizer's, say) keeps freed memory, far below the 20 MB
    // that holding the file would take.
    EXPECT_LE(large, small + 4096) << form << ": 1 MB catalog " << small << " kB";
    std::printf("vdump %s: peak memory %ld kB (1 MB catalog %ld kB)\n", form, large, small);
  }
#endif
}

TEST_F(vdump, unwritableoutputfails) {
  if (!fs::exists("/dev/full")) GTEST_SKIP() << "no /dev/full here";
  compiledexamples();
  EXPECT_EQ(vdump_("--ctl shop/VARNOOK.CAT", "/dev/full").status, 1);
  EXPECT_EQ(vdump_("shop/VARNOOK.CAT", "/dev/full").status, 1);
}

}  // namespace

}  // namespace varnook
