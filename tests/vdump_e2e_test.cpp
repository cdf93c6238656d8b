// Runs the built vdump on files compiled by the built vcompile, and the recovered control
// files through vcompile again.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <limits>
#include <map>
#include <set>
#include <string>
#include <utility>

#include "core/bitcast.h"
#include "tests/support/examples.h"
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

class vdump : public testing::Test {
 protected:
  void SetUp() override { root_ = freshdir("vdump"); }
  void TearDown() override { fs::remove_all(root_); }

  // Runs cmd in dir, its standard output going to stdout_to (or a file that is read back).
  captured run(const fs::path& dir, const std::string& cmd, std::string stdout_to = "") {
    return runcaptured(dir, cmd, root_, std::move(stdout_to));
  }
  captured vdump_(const std::string& args, std::string stdout_to = "") {
    return run(root_, vdumpcmd + " " + args, stdout_to);
  }
  // Compiles the examples in a directory of their own, and returns it.
  fs::path compiledexamples() {
    fs::path d = root_ / "shop";
    fs::create_directories(d);
    copyexamples(d);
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
    captured o = vdump_("--ctl shop/" + std::string(bin), (again / ctl).string());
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
          item(2, "", "\\", std::numeric_limits<float>::infinity(), bitcast<float>(0x7FA00001u)).b);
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
    captured o = vdump_(c.args);
    EXPECT_EQ(o.status, 0) << c.args;
    EXPECT_EQ(o.err, "") << c.args;
    EXPECT_EQ(o.out, c.want) << c.args;
  }
}

// In each form of CSV, for scripts and for spreadsheet programs, written by -o.
TEST_F(vdump, sheetsofthecompiledexamplescompilebacktothesamebytes) {
  fs::path shop = compiledexamples(), again = root_ / "again";
  fs::create_directories(again);
  const char* names[][3] = {{"VARNOOK.CAT", "cat.csv", "CATALOG.CTL"},
                            {"VARNOOK.PAY", "pay.csv", "PAYMETH.CTL"},
                            {"VARNOOK.SHP", "shp.csv", "SHIPPERS.CTL"}};
  for (const char* form : {"--csv", "--csv=excel", "--csv=semicolon"}) {
    for (auto [bin, sheet, ctl] : names) {
      EXPECT_EQ(vdump_(std::string(form) + " shop/" + bin + " -o " + sheet).status, 0) << form;
      captured o = vdump_("--ctl " + std::string(sheet) + " -o again/" + ctl);
      EXPECT_EQ(o.status, 0) << form << " " << sheet;
      EXPECT_EQ(o.err, "") << form << " " << sheet;
    }
    EXPECT_EQ(run(again, vcompilecmd).status, 0) << form;
    for (auto [bin, sheet, ctl] : names)
      EXPECT_EQ(slurp(again / bin), slurp(shop / bin)) << form << " " << bin;
  }
}

TEST_F(vdump, refusesasheetnamingrowandcolumn) {
  put(root_ / "shop.csv",
      "\xEF\xBB\xBFmethod,pricea,weighta,priceb,weightb\r\n"
      "Post,1,2,3,4\r\nCourier,1,2,3,four\r\n");
  captured o = vdump_("--ctl shop.csv");
  EXPECT_EQ(o.status, 1);
  EXPECT_EQ(o.out, "");
  EXPECT_EQ(o.err, console("vdump: shop.csv: E3 (row 3, column 5, weightb): \"four\" is not "
                           "wholly a number; no control file written\n"));
  // Every fault in one run: each cell of the header row, then each cell of the rows.
  put(root_ / "shop.csv", "Category;Descripton;Price;Wieght\n");
  o = vdump_("--ctl shop.csv");
  EXPECT_EQ(o.status, 1);
  EXPECT_EQ(o.err, console("vdump: shop.csv: B1 (row 1, column 2, Descripton): it names no field "
                           "of VARNOOK.CAT (did you mean description?)\n"
                           "vdump: shop.csv: D1 (row 1, column 4, Wieght): it names no field of "
                           "VARNOOK.CAT (did you mean weight?)\n"
                           "vdump: shop.csv: row 1: it has no desc column\n"
                           "vdump: shop.csv: row 1: it has no weight column\n"
                           "vdump: shop.csv: 4 faults; no control file written\n"));
  put(root_ / "shop.csv",
      "category;description;price;weight\nYarn;Skein;6,95;0,25\nYarn;Skein;x;0,25\n"
      "Yarn;Skein;1;2;3\nHook;Caf\u00e9 \u20ac;1.234;y\n");
  o = vdump_("--ctl shop.csv");
  EXPECT_EQ(o.status, 1);
  EXPECT_EQ(o.out, "");
  EXPECT_EQ(o.err, console("vdump: shop.csv: C3 (row 3, column 3, price): \"x\" is not wholly a "
                           "number\n"
                           "vdump: shop.csv: E4 (row 4, column 5): it holds data, but its column "
                           "has no name in the header row\n"
                           "vdump: shop.csv: B5 (row 5, column 2, description): it holds \u20ac "
                           "(U+20AC), which code page 437 has no character for\n"
                           "vdump: shop.csv: C5 (row 5, column 3, price): \"1.234\" has a point: "
                           "where numbers have decimal commas a point is a thousands separator, "
                           "which is not read; write the number without it, or use "
                           "--decimal-point if the sheet's numbers have decimal points\n"
                           "vdump: shop.csv: D5 (row 5, column 4, weight): \"y\" is not wholly a "
                           "number\n"
                           "vdump: shop.csv: 5 faults; no control file written\n"));
  // Past the number a run names, the rest are counted.
  std::string many = "method,pricea,weighta,priceb,weightb\n";
  for (int i = 0; i < 25; ++i) many += "Post,1,2,3,x\n";
  put(root_ / "shop.csv", many);
  o = vdump_("--ctl shop.csv");
  EXPECT_EQ(o.status, 1);
  EXPECT_NE(o.err.find("E21 (row 21, column 5, weightb)"), std::string::npos) << o.err;
  EXPECT_EQ(o.err.find("E22 "), std::string::npos) << o.err;
  EXPECT_NE(o.err.find(console("vdump: shop.csv: 25 faults, the first 20 shown; no control file "
                               "written\n")),
            std::string::npos)
      << o.err;
}

TEST_F(vdump, showsfilesastablestoldbyname) {
  compiledexamples();
  fs::copy_file(root_ / "shop" / "VARNOOK.SHP", root_ / "varnook.shp");
  captured o = vdump_("shop/VARNOOK.PAY varnook.shp");
  EXPECT_EQ(o.status, 0);
  EXPECT_EQ(o.err, console(""));
  EXPECT_EQ(o.out,
            console("shop/VARNOOK.PAY: 3 records of 102 bytes (paymethods)\n"
                    "#  paymethod              clearbd  cardfmt              creditlimit  cardfee\n"
                    "1  Cheque or money order        0                                 0        0\n"
                    "2  Visa                         1  #### #### #### ####         2500     0.35\n"
                    "3  MasterCard                   2  #### #### #### ####         2500     0.35\n"
                    "\n"
                    "varnook.shp: 3 records of 67 bytes (shippers)\n"
                    "#  method               pricea  weighta  priceb  weightb\n"
                    "1  Parcel post             3.5        2       7       10\n"
                    "2  Express courier        9.75        5    18.5       20\n"
                    "3  Collect at the shop       0      100       0      100\n"));
}

TEST_F(vdump, refusesandwritesnothing) {
  std::string bytes = item(1, "Yarn", "Skein", 1, 2).b + item(1, "Yarn", "Again", 1, 2).b;
  put(root_ / "old.cat", bytes);
  captured o = vdump_("--ctl old.cat");
  EXPECT_EQ(o.status, 1);
  EXPECT_EQ(o.out, console(""));
  EXPECT_EQ(o.err,
            console("vdump: old.cat: record 2, itemnr: it is 1, not 2: records are numbered from "
                    "1 in file order; no control file written\n"));
}

// A file that cannot be opened gets no heading, no header row and no JSON opening: standard
// output stays as empty as -o leaves its file.
TEST_F(vdump, writesnothingbeforeitsinputisopen) {
  for (const char* form : {"", "--csv ", "--csv=excel ", "--json ", "--ctl "}) {
    captured o = vdump_(std::string(form) + "nothere.cat");
    EXPECT_EQ(o.status, 1) << form;
    EXPECT_EQ(o.out, "") << form;
    EXPECT_EQ(o.err, console("vdump: nothere.cat: can't open: No such file or directory\n"))
        << form;
  }
}

#ifndef _WIN32
// Names are found as vcompile finds them, without regard to case; -o writes the control file
// that vcompile reads where the folder holds its name in another case.
TEST_F(vdump, findsnamesasvcompilefindsthem) {
  fs::path shop = compiledexamples();
  captured o = vdump_("shop/varnook.shp");
  EXPECT_EQ(o.status, 0);
  EXPECT_EQ(o.out.substr(0, o.out.find('\n')),
            "shop/VARNOOK.SHP: 3 records of 67 bytes (shippers)");
  const std::string ctl = vdump_("--ctl shop/VARNOOK.CAT").out;
  ASSERT_NE(ctl, "");
  fs::create_directories(root_ / "ops");
  put(root_ / "ops" / "catalog.ctl", "the operator's catalog\n");
  o = vdump_("--ctl shop/VARNOOK.CAT -o ops/CATALOG.CTL");
  EXPECT_EQ(o.status, 0);
  EXPECT_EQ(o.err,
            "vdump: ops/CATALOG.CTL: writing ops/catalog.ctl, the file of that name that vcompile "
            "reads here without regard to case\n");
  EXPECT_EQ(slurp(root_ / "ops" / "catalog.ctl"), ctl);
  EXPECT_FALSE(fs::exists(root_ / "ops" / "CATALOG.CTL"));
  // With both there, the one vcompile reads is written and the other named.
  put(root_ / "ops" / "CATALOG.CTL", "another\n");
  o = vdump_("--ctl shop/VARNOOK.CAT -o ops/CATALOG.CTL");
  EXPECT_EQ(o.status, 0);
  EXPECT_EQ(o.err,
            "vdump: ops/CATALOG.CTL: writing ops/catalog.ctl, the file of that name that vcompile "
            "reads here without regard to case; ops/CATALOG.CTL left as it is\n");
  EXPECT_EQ(slurp(root_ / "ops" / "CATALOG.CTL"), "another\n");
}

// A pipe, /dev/stdin or a FIFO is read once, and gives what the file it carries gives.
TEST_F(vdump, readsapipeonce) {
  fs::path shop = compiledexamples();
  EXPECT_EQ(vdump_("--csv shop/VARNOOK.SHP -o shp.csv").status, 0);
  // The heading names the file: all after it is the same whether piped or not.
  auto body = [](const std::string& s) { return s.substr(std::min(s.size(), s.find('\n'))); };
  struct {
    std::string args, file;
  } cases[] = {
      {"--type cat /dev/stdin", "shop/VARNOOK.CAT"},
      {"--ctl --type cat /dev/stdin", "shop/VARNOOK.CAT"},
      {"--ctl --type pay /dev/stdin", "shop/VARNOOK.PAY"},
      {"--json --type shp /dev/stdin", "shop/VARNOOK.SHP"},
  };
  for (const auto& c : cases) {
    captured piped = run(root_, "cat " + c.file + " | " + vdumpcmd + " " + c.args);
    captured given = vdump_(c.args + " < " + c.file);
    EXPECT_EQ(piped.status, 0) << c.args;
    EXPECT_EQ(piped.err, "") << c.args;
    EXPECT_NE(given.out, "") << c.args;
    EXPECT_EQ(body(piped.out), body(given.out)) << c.args;
  }
  captured o = run(
      root_, "cat shop/VARNOOK.CAT | " + vdumpcmd + " --ctl --type cat -o again.ctl /dev/stdin");
  EXPECT_EQ(o.status, 0);
  EXPECT_EQ(body(slurp(root_ / "again.ctl")), body(vdump_("--ctl shop/VARNOOK.CAT").out));
  // A sheet in a FIFO: checked and written from its one reading.
  ASSERT_EQ(runin(root_, "mkfifo fifo.csv"), 0);
  o = run(root_, "(cat shp.csv > fifo.csv &); " + vdumpcmd + " --ctl fifo.csv");
  EXPECT_EQ(o.status, 0);
  EXPECT_EQ(o.err, "");
  EXPECT_EQ(body(o.out), body(vdump_("--ctl shp.csv").out));
}
#endif

TEST_F(vdump, cutshortfileshowsitswholerecordsandfails) {
  put(root_ / "VARNOOK.DAT", shiprec("Post", 1, 2, 3, 4).b + "abc");
  captured o = vdump_("--type shp VARNOOK.DAT"), cutshort = o;
  EXPECT_EQ(o.status, 1);
  EXPECT_EQ(o.out, console("VARNOOK.DAT: 1 record of 67 bytes (shippers)\n"
                           "#  method  pricea  weighta  priceb  weightb\n"
                           "1  Post         1        2       3        4\n"));
  EXPECT_EQ(
      o.err,
      console("vdump: VARNOOK.DAT: cut short: 3 bytes after record 1 are not a whole record\n"));
  EXPECT_EQ(vdump_("--ctl --type shp VARNOOK.DAT").out, "");
  captured csv = vdump_("--csv --type shp VARNOOK.DAT"),
           json = vdump_("--json --type=shp VARNOOK.DAT");
  EXPECT_EQ(csv.out, "method,pricea,weighta,priceb,weightb\r\nPost,1,2,3,4\r\n");
  EXPECT_NE(json.out.find("\"records\": [\n    {\"method\": \"Post\", \"pricea\": 1"),
            std::string::npos);
  for (const captured& form : {csv, json}) {
    EXPECT_EQ(form.status, 1);
    EXPECT_EQ(form.err, cutshort.err);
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
       "vdump: choose one of --ctl, --csv, --json and --xlsx (vdump --help tells more)\n"},
      {"--ctl missing.csv", 1, "vdump: missing.csv: can't open: No such file or directory\n"},
  };
  for (const auto& c : cases) {
    captured o = vdump_(c.args);
    EXPECT_EQ(o.status, c.status) << c.args;
    EXPECT_EQ(o.err, console(c.err)) << c.args;
  }
  captured help = vdump_("--help");
  EXPECT_EQ(help.status, 0);
  EXPECT_EQ(help.out.substr(0, 50), console("usage: vdump [--type cat|pay|shp] [-o OUT] FILE..."));
}

// The names in a directory: a new file left behind by -o shows here.
std::set<std::string> names(const fs::path& dir) {
  std::set<std::string> n;
  for (const auto& e : fs::directory_iterator(dir)) n.insert(e.path().filename().string());
  return n;
}

// -o replaces its file only when all of it was written: a refusal, a write error or a full disk
// leaves it as it was, and no new file behind.
TEST_F(vdump, outputreplacesitsfileonlywhenwhole) {
  fs::path shop = compiledexamples();
  const std::string old = slurp(shop / "SHIPPERS.CTL");
  put(root_ / "good.csv", "method;pricea;weighta;priceb;weightb\r\nPost;3,5;2;7;10\r\n");
  put(root_ / "bad.csv", "method,pricea,weighta,priceb,weightb\r\nPost,1,2,3,four\r\n");
  captured o = vdump_("--ctl bad.csv -o shop/SHIPPERS.CTL");
  EXPECT_EQ(o.status, 1);
  EXPECT_EQ(o.out, "");
  EXPECT_EQ(o.err,
            console("vdump: bad.csv: E2 (row 2, column 5, weightb): \"four\" is not wholly a "
                    "number; no control file written\n"));
  EXPECT_EQ(slurp(shop / "SHIPPERS.CTL"), old);
  o = vdump_("--ctl good.csv -o shop/SHIPPERS.CTL");
  EXPECT_EQ(o.status, 0);
  EXPECT_EQ(o.out, "");
  EXPECT_EQ(o.err, "");
  EXPECT_EQ(slurp(shop / "SHIPPERS.CTL"),
            console("; SHIPPERS.CTL, recovered by vdump from good.csv: 1 record.\n"
                    "; Each record: method, pricea, weighta, priceb, weightb; \"&\" closes it.\n"
                    "Post\n3.5\n2\n7\n10\n&\n"));
  // A file that cannot be read leaves the output as it was too.
  const std::string csv = slurp(shop / "SHIPPERS.CTL");
  EXPECT_EQ(vdump_("--csv missing.shp -o shop/SHIPPERS.CTL").status, 1);
  EXPECT_EQ(slurp(shop / "SHIPPERS.CTL"), csv);
  // CSV, JSON and tables go there the same way, and their bytes are those of standard output.
  for (const char* form : {"--csv=excel", "--json", ""}) {
    const std::string args = std::string(form) + " shop/VARNOOK.SHP";
    EXPECT_EQ(vdump_(args + " -o shop/out").status, 0) << form;
    EXPECT_EQ(slurp(shop / "out"), vdump_(args).out) << form;
  }
  EXPECT_EQ(names(shop),
            (std::set<std::string>{"CATALOG.CTL", "PAYMETH.CTL", "SHIPPERS.CTL", "VARNOOK.CAT",
                                   "VARNOOK.PAY", "VARNOOK.SHP", "out"}));
  // An output that would replace the file read is refused before anything is read.
  const std::string shp = slurp(shop / "VARNOOK.SHP");
  o = vdump_("--csv shop/VARNOOK.SHP -o shop/./VARNOOK.SHP");
  EXPECT_EQ(o.status, 2);
  EXPECT_EQ(o.err, console("vdump: -o shop/./VARNOOK.SHP names a file that vdump reads: name "
                           "another (vdump --help tells more)\n"));
  EXPECT_EQ(slurp(shop / "VARNOOK.SHP"), shp);
  o = vdump_("shop/VARNOOK.SHP -o nowhere/out");
  EXPECT_EQ(o.status, 1);
  EXPECT_EQ(o.err.substr(0, 35), "vdump: nowhere/out: can't create: N");
}

#ifndef _WIN32
TEST_F(vdump, outputtoafulldiskleavesitsfileasitwas) {
  fs::path shop = compiledexamples();
  put(shop / "cat.csv", "old");
  // A file size limit makes the disk full for the one run; its signal is ignored as a full disk
  // gives none.
  captured o =
      run(shop, "trap '' XFSZ; ulimit -f 1; " + vdumpcmd + " --csv VARNOOK.CAT -o cat.csv");
  EXPECT_EQ(o.status, 1);
  EXPECT_EQ(o.err, "vdump: cat.csv: can't write: File too large; it keeps what it held\n");
  EXPECT_EQ(slurp(shop / "cat.csv"), "old");
  EXPECT_EQ(names(shop).count("cat.csv"), 1u);
  EXPECT_EQ(names(shop).size(), 7u);
  if (!fs::exists("/dev/full")) return;
  o = vdump_("--csv shop/VARNOOK.CAT -o /dev/full");
  EXPECT_EQ(o.status, 1);
  EXPECT_EQ(o.err,
            "vdump: /dev/full: can't write: No space left on device; it keeps what it held\n");
}

// A target that a new file cannot replace whole says why: one of two hard links would be parted
// from the other, so it is refused, and both names keep what they held.
TEST_F(vdump, outputwithtwonamessayswhyitisnotreplaced) {
  fs::path shop = compiledexamples();
  put(shop / "cat.csv", "old");
  fs::create_hard_link(shop / "cat.csv", shop / "other.csv");
  captured o = run(shop, vdumpcmd + " --csv VARNOOK.CAT -o cat.csv");
  EXPECT_EQ(o.status, 1);
  EXPECT_EQ(o.out, "");
  EXPECT_EQ(o.err,
            "vdump: cat.csv: can't create: it has 2 names (hard links), which a new file in its "
            "place would part\n");
  EXPECT_EQ(slurp(shop / "cat.csv"), "old");
  EXPECT_EQ(slurp(shop / "other.csv"), "old");
  EXPECT_EQ(names(shop).size(), 8u);
}

// A sheet that never ends, or one of 24 MB of empty rows (once 1.7 GB of memory), is read in
// bounded memory: the first is refused at the length of a row.
TEST_F(vdump, readssheetsinboundedmemory) {
  if (!fs::exists("/dev/zero")) GTEST_SKIP() << "no /dev/zero here";
  fs::create_symlink("/dev/zero", root_ / "zero.csv");
  captured o = vdump_("--ctl --type cat zero.csv");
  EXPECT_EQ(o.status, 1);
  EXPECT_EQ(o.err,
            "vdump: zero.csv: A1 (row 1, column 1): the row is longer than 65536 bytes, far "
            "more than a record needs; no control file written\n");
  {
    std::ofstream big(root_ / "big.csv", std::ios::binary);
    big << "method,pricea,weighta,priceb,weightb\r\nPost,1,2,3,4\r\n";
    const std::string rows(1 << 20, '\n');
    for (int i = 0; i < 24; ++i) big << ",,,,\r\n" << rows;
  }
#ifdef PEAKRUN
  const peaked p = runpeak(
      root_, vdumpcmd + " --ctl big.csv >\"" + (root_ / "stdout").string() + "\"", root_ / "peak");
  o = {p.status, slurp(root_ / "stdout"), ""};
  const long kb = p.kb;
  EXPECT_GT(kb, 0);
  EXPECT_LT(kb, 64 << 10) << "peak " << kb << " kB";
#else
  o = vdump_("--ctl big.csv");
#endif
  EXPECT_EQ(o.status, 0);
  EXPECT_NE(o.out.find("big.csv: 1 record.\n"), std::string::npos);
}
#endif

// Each kind of file told for what it is: a control file given for a compiled one.
TEST_F(vdump, tellsacontrolfilegivenforacompiledone) {
  fs::path shop = compiledexamples();
  fs::copy_file(shop / "CATALOG.CTL", root_ / "shop.cat");
  const std::string tail =
      "vcompile compiles it into the file that vdump shows (VARNOOK.CAT, VARNOOK.PAY or "
      "VARNOOK.SHP)\n";
  struct {
    std::string args, err;
  } cases[] = {
      {"--type cat shop/CATALOG.CTL",
       "vdump: shop/CATALOG.CTL: it is a control file, not a compiled file: " + tail},
      {"--ctl shop/paymeth.ctl",  // found as vcompile finds it, and named so
       "vdump: shop/PAYMETH.CTL: it is a control file, not a compiled file: " + tail},
      {"shop.cat", "vdump: shop.cat: it holds text, not records: if it is a control file, " + tail},
  };
  for (const auto& c : cases) {
    captured o = vdump_(c.args);
    EXPECT_EQ(o.status, 2) << c.args;
    EXPECT_EQ(o.out, "") << c.args;
    EXPECT_EQ(o.err, console(c.err)) << c.args;
  }
}

// A sheet saved by Excel in German settings: the operator is told once how it was read.
TEST_F(vdump, readsagermanexcelsheet) {
  put(root_ / "versand.csv",
      "method;pricea;weighta;priceb;weightb\r\nPaket \xFC"
      "ber Nacht;9,75;5;18,5;20\r\n");
  captured o = vdump_("--ctl versand.csv -o SHIPPERS.CTL");
  EXPECT_EQ(o.status, 0);
  EXPECT_EQ(o.err, console("vdump: versand.csv: it is not UTF-8 (its byte 0xFC starts no UTF-8 "
                           "character): read as Windows-1252, in which Excel saves \"CSV\" on "
                           "Windows\n"));
  EXPECT_EQ(slurp(root_ / "SHIPPERS.CTL"),
            console("; SHIPPERS.CTL, recovered by vdump from versand.csv: 1 record.\n"
                    "; Each record: method, pricea, weighta, priceb, weightb; \"&\" closes it.\n"
                    "Paket \x81"
                    "ber Nacht\n9.75\n5\n18.5\n20\n&\n"));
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
    captured o = vdump_(c.args);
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
      const peaked p =
          runpeak(root_, vdumpcmd + " " + form + " " + name + " >/dev/null", root_ / "peak");
      EXPECT_EQ(p.status, 0) << form << " " << name;
      return p.kb;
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

// The names of the files in dir and their bytes.
std::map<std::string, std::string> files(const fs::path& dir) {
  std::map<std::string, std::string> all;
  for (const auto& e : fs::directory_iterator(dir)) all[e.path().filename().string()] = slurp(e);
  return all;
}

// What a compile of an edited catalog would change, before it runs: a price changed, an item
// put in; and the catalog it compiled from, which changes nothing. Nothing is written.
TEST_F(vdump, diffshowswhatacompilewouldchange) {
  fs::path shop = compiledexamples(), next = root_ / "next";
  fs::create_directories(next);
  std::string ctl = slurp(shop / "CATALOG.CTL");
  ctl.replace(ctl.find("8.50"), 4, "9.25");
  ctl.insert(ctl.find("* ---- Needles"),
             "Yarn\r\nSock yarn, 100 g, \x84ulmenblau\r\n7.40\r\n0.22\r\n&\r\n");
  put(next / "catalog.ctl", ctl);
  put(next / "new.ctl", ctl);
  const auto before = files(shop);
  const std::string want = console(
      "changed item 2: Yarn / Alpaca blend skein, 50 g, natural cream\n"
      "  price: 8.5 -> 9.25\n"
      "added item new 4: Yarn / Sock yarn, 100 g, \u00e4ulmenblau\n"
      "  catagory: \"Yarn\"\n  desc: \"Sock yarn, 100 g, \u00e4ulmenblau\"\n"
      "  price: 7.4\n  weight: 0.22\n"
      "items 4-12 now 5-13\n"
      "1 changed, 1 added; 11 items the same, 9 of them renumbered\n");
  // The kind is told by either side: new.ctl tells none, VARNOOK.CAT does.
  for (const char* now : {"next/catalog.ctl", "next/new.ctl"}) {
    captured o = vdump_("--diff shop/VARNOOK.CAT " + std::string(now));
    EXPECT_EQ(o.status, 1) << now;
    EXPECT_EQ(o.err, "") << now;
    EXPECT_EQ(o.out, want) << now;
  }
  captured o;
  o = vdump_("--diff --json next/catalog.ctl shop/VARNOOK.CAT");
  EXPECT_EQ(o.status, 1);
  EXPECT_NE(o.out.find("\n    {\"change\": \"removed\", \"old\": 4, \"record\": {\"itemnr\": 4, "
                       "\"catagory\": \"Yarn\", \"desc\": \"Sock yarn, 100 g, \u00e4ulmenblau\", "
                       "\"price\": 7.4,"),
            std::string::npos)
      << o.out;
  const char* same[][3] = {{"VARNOOK.CAT", "CATALOG.CTL", "no change: 12 items the same\n"},
                           {"VARNOOK.PAY", "PAYMETH.CTL", "no change: 3 items the same\n"},
                           {"VARNOOK.SHP", "SHIPPERS.CTL", "no change: 3 items the same\n"}};
  for (auto [bin, src, said] : same) {
    o = vdump_("--diff shop/" + std::string(bin) + " shop/" + src);
    EXPECT_EQ(o.status, 0) << bin;
    EXPECT_EQ(o.out, console(said)) << bin;
  }
  o = vdump_("--diff --csv shop/VARNOOK.SHP shop/VARNOOK.SHP");
  EXPECT_EQ(o.status, 0);
  EXPECT_EQ(o.out, "change,old,new,field,was,now\r\n");
  EXPECT_EQ(files(shop), before);
  // With -o the diff replaces its file when made, whether the files differ or not.
  for (const char* form : {"", "--csv ", "--json "}) {
    const std::string args = "--diff " + std::string(form) + "shop/VARNOOK.CAT next/catalog.ctl";
    put(next / "diff.txt", "old");
    EXPECT_EQ(vdump_(args + " -o next/diff.txt").status, 1) << form;
    EXPECT_EQ(slurp(next / "diff.txt"), vdump_(args).out) << form;
  }
}

TEST_F(vdump, diffrefusestroubleandsaysso) {
  fs::path shop = compiledexamples();
  put(root_ / "cut.cat", slurp(shop / "VARNOOK.CAT").substr(0, 1000));
  put(root_ / "SHIPPERS.CTL", "Post\n1\n2\n3\n4\n5\n&\n");
  struct {
    std::string args;
    std::string err;
  } cases[] = {
      {"--diff shop/VARNOOK.CAT shop/VARNOOK.PAY",
       "vdump: shop/VARNOOK.PAY: it holds paymethods records and shop/VARNOOK.CAT products "
       "records: --diff compares files of one kind; no diff made\n"},
      {"--diff cut.cat shop/VARNOOK.CAT",
       "vdump: cut.cat: cut short: 84 bytes after record 2 are not a whole record; no diff made\n"},
      {"--diff shop/VARNOOK.SHP SHIPPERS.CTL",
       "vdump: SHIPPERS.CTL: item 1 has more than 5 data lines: vcompile stops there; no diff "
       "made\n"},
      {"--diff shop/VARNOOK.SHP missing.shp",
       "vdump: missing.shp: can't open: No such file or directory; no diff made\n"},
      {"--diff notes.txt missing.txt",
       "vdump: notes.txt: can't tell its kind from its name: use --type cat|pay|shp; no diff "
       "made\n"},
      {"--diff shop/VARNOOK.SHP",
       "vdump: --diff takes two files, the old and the new (vdump --help tells more)\n"},
      {"--diff --ctl a.shp b.shp",
       "vdump: choose one of --ctl and --diff (vdump --help tells more)\n"},
  };
  for (const auto& c : cases) {
    captured o = vdump_(c.args);
    EXPECT_EQ(o.status, 2) << c.args;
    EXPECT_EQ(o.out, "") << c.args;
    EXPECT_EQ(o.err, console(c.err)) << c.args;
  }
  if (fs::exists("/dev/full")) {
    EXPECT_EQ(vdump_("--diff shop/VARNOOK.CAT shop/VARNOOK.CAT", "/dev/full").status, 2);
  }
  // Trouble, or an output that cannot be written, leaves -o's file as it was.
  put(root_ / "diff.txt", "old");
  for (std::string out : {"diff.txt", "/dev/full"}) {
    if (out == "/dev/full" && !fs::exists(out)) continue;
    captured o = vdump_("--diff cut.cat shop/VARNOOK.CAT -o " + out);
    EXPECT_EQ(o.status, 2) << out;
    if (out == "diff.txt") {
      EXPECT_EQ(slurp(root_ / out), "old");
    }
    o = vdump_("--diff shop/VARNOOK.CAT shop/VARNOOK.CAT -o " + out);
    EXPECT_EQ(o.status, out == "diff.txt" ? 0 : 2) << out;
  }
  EXPECT_EQ(slurp(root_ / "diff.txt"), console("no change: 12 items the same\n"));
}

#ifndef _WIN32
// Memory running out in a diff is trouble, status 2, not "the files differ"; and a file name
// in a message reaches the terminal only as characters that print.
TEST_F(vdump, difftellsmemoryrunningoutandescapesnames) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
  GTEST_SKIP() << "needs a build whose checks reserve no memory of their own";
#else
  const char* prlimit = "/usr/bin/prlimit";
  if (!fs::exists(prlimit)) GTEST_SKIP() << "needs " << prlimit;
  for (const char* f : {"a.cat", "b.cat"}) {  // 700,000 records each, as holes in the disk
    put(root_ / f, "");
    fs::resize_file(root_ / f, 458 * 700000);
  }
  captured o =
      run(root_, std::string(prlimit) + " --as=40000000 " + vdumpcmd + " --diff a.cat b.cat");
  EXPECT_EQ(o.status, 2);
  EXPECT_EQ(o.err, "vdump: out of memory\n");
  EXPECT_EQ(o.out, "");
#endif
  captured named = vdump_("--diff a.cat 'x\x1b]0;PWNED\x07.cat'");
  EXPECT_EQ(named.status, 2);
  EXPECT_EQ(
      named.err,
      "vdump: x\\x1B]0;PWNED\\x07.cat: can't open: No such file or directory; no diff made\n");
}

// A file that can be read only once, such as a pipe, is held while it is compared.
TEST_F(vdump, diffreadsapipe) {
  fs::path shop = compiledexamples();
  captured o = run(root_, "cat shop/VARNOOK.SHP | " + vdumpcmd +
                              " --diff --type shp shop/VARNOOK.SHP /dev/stdin");
  EXPECT_EQ(o.err, "");
  EXPECT_EQ(o.status, 0);
  EXPECT_EQ(o.out, "no change: 3 items the same\n");
}
#endif

#ifdef PEAKRUN
// The memory of a diff grows with the records compared by far less than their size.
TEST_F(vdump, diffkeepsitsmemorysmall) {
#if defined(__SANITIZE_THREAD__)
  GTEST_SKIP() << "ThreadSanitizer's own memory grows with the program's";
#endif
  auto peak = [&](int items) {
    std::string old, now;
    for (int i = 1; i <= items; ++i) {
      auto nr = static_cast<std::int16_t>(i);
      old += item(nr, "Yarn", "Skein " + std::to_string(i), 1.5f, 1).b;
      now += item(nr, "Yarn", "Skein " + std::to_string(i), i % 1000 ? 1.5f : 2.5f, 1).b;
    }
    put(root_ / "old.cat", old);
    put(root_ / "new.cat", now);
    const peaked p = runpeak(
        root_, vdumpcmd + " --diff old.cat new.cat >\"" + (root_ / "stdout").string() + "\"",
        root_ / "peak");
    EXPECT_EQ(p.status, 1);
    return p.kb;
  };
  const int small = 10000, large = 100000;  // 4.6 MB and 46 MB each
  long a = peak(small), b = peak(large);
  EXPECT_GT(a, 0);
  // Holding both files would take 916 bytes a record more.
  EXPECT_LT((b - a) * 1024 / (large - small), 200)
      << small << " records " << a << " kB, " << large << " records " << b << " kB";
  std::printf("peak memory %ld kB for %d records a file, %ld kB for %d\n", a, small, b, large);
}
#endif

}  // namespace

}  // namespace varnook
