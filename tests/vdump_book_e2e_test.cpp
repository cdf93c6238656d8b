// Runs the built vdump's workbooks both ways on files compiled by the built vcompile: the
// records there and back, the refusals, and what a build without workbooks says.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>

#include "core/bitcast.h"
#include "tests/support/image.h"
#include "tests/support/run.h"
#include "tests/support/tempdir.h"
#if BOOKS
#include "tests/support/zips.h"
#endif

namespace varnook {

namespace {

namespace fs = std::filesystem;

// The quotes keep a path with spaces as one word of the command line; callers add a space and the
// arguments after it.
const std::string vcompilecmd = "\"" + program(VCOMPILE) + "\"",
                  vdumpcmd = "\"" + program(VDUMP) + "\"";

// Gives each test a shop folder of its own with the example control files already compiled. The
// shop lies one level below the test's folder, so that what a test keeps in base_, such as a peak
// reading or a copied program, never shows up in files().
class book : public testing::Test {
 protected:
  void SetUp() override {
    base_ = freshdir("book");
    root_ = base_ / "shop";
    fs::create_directories(root_);
    for (const char* n : {"CATALOG.CTL", "PAYMETH.CTL", "SHIPPERS.CTL"})
      fs::copy_file(fs::path(EXAMPLES) / n, root_ / n);
    // A fatal failure here keeps the test body from running, so no test starts without the three
    // compiled files.
    ASSERT_EQ(run(root_, vcompilecmd).status, 0);
  }
  void TearDown() override { fs::remove_all(base_); }
  captured run(const fs::path& dir, const std::string& cmd) { return runcaptured(dir, cmd, base_); }
  captured vdump(const std::string& args) { return run(root_, vdumpcmd + " " + args); }
  // The names of the files in the folder.
  std::set<std::string> files() {
    // The listing does not go into subfolders: a folder counts as one name, and what is in it goes
    // unseen.
    std::set<std::string> names;
    for (const auto& e : fs::directory_iterator(root_)) names.insert(e.path().filename().string());
    return names;
  }
  fs::path base_, root_;  // the test's own folder, and the shop's in it
};

// What the shop's folder holds after SetUp: the three control files copied in and the three files
// compiled from them. Tests copy this set and add the names they expect, so a stray output or
// temporary file fails the comparison.
const std::set<std::string> shop = {"CATALOG.CTL", "PAYMETH.CTL", "SHIPPERS.CTL",
                                    "VARNOOK.CAT", "VARNOOK.PAY", "VARNOOK.SHP"};

#if BOOKS

// Takes each compiled file to a workbook, the workbook to a control file and that back through
// vcompile, then compares the compiled files byte for byte. The control files themselves are not
// compared.
TEST_F(book, recordsgotoaworkbookandbacktothesamebytes) {
  const char* kinds[][3] = {{"VARNOOK.CAT", "cat.xlsx", "CATALOG.CTL"},
                            {"VARNOOK.PAY", "pay.xlsx", "PAYMETH.CTL"},
                            {"VARNOOK.SHP", "shp.xlsx", "SHIPPERS.CTL"}};
  fs::path again = root_ / "again";
  fs::create_directories(again);
  for (auto [bin, xlsx, ctl] : kinds) {
    captured o = vdump(std::string("--xlsx ") + bin + " -o " + xlsx);
    EXPECT_EQ(o.status, 0) << o.err;
    EXPECT_EQ(o.out + o.err, "");
    const std::string first = slurp(root_ / xlsx);
    // A workbook of this kind is a zip, and a zip with parts in it begins with these two letters.
    EXPECT_EQ(first.substr(0, 2), "PK");
    // The same records give the same bytes.
    ASSERT_EQ(vdump(std::string("--xlsx ") + bin + " -o again.xlsx").status, 0);
    // Anything that varied from run to run, such as a time of writing, would show here.
    EXPECT_EQ(slurp(root_ / "again.xlsx"), first) << bin;
    fs::remove(root_ / "again.xlsx");
    o = vdump(std::string("--ctl ") + xlsx + " -o again/" + ctl);
    EXPECT_EQ(o.status, 0) << o.err;
    EXPECT_EQ(o.out + o.err, "");
  }
  // vcompile gets no arguments and finds the files by their usual names, so this waits until the
  // loop has written all three into the folder.
  ASSERT_EQ(run(again, vcompilecmd).status, 0);
  for (auto [bin, xlsx, ctl] : kinds) EXPECT_EQ(slurp(again / bin), slurp(root_ / bin)) << bin;
  std::set<std::string> want = shop;
  want.insert({"again", "cat.xlsx", "pay.xlsx", "shp.xlsx"});
  EXPECT_EQ(files(), want);  // no file of the making left behind
}

TEST_F(book, refusalsleavetheoutputasitwas) {
  // A NaN with a payload has no workbook cell.
  std::ofstream(root_ / "odd.shp", std::ios::binary)
      << shiprec("Post", 1, 2, bitcast<float>(0x7FA00000u), 4).b;
  // Bytes already under the output's name show whether a refused run opened or emptied the file
  // before giving up.
  std::ofstream(root_ / "out.xlsx", std::ios::binary) << "kept";
  captured o = vdump("--xlsx odd.shp -o out.xlsx");
  EXPECT_EQ(o.status, 1);
  EXPECT_EQ(o.out, "");
  // 0x7FA00000 has all exponent bits set and the fraction 0x200000, so it is a NaN, but not the
  // usual quiet one, 0x7FC00000.
  EXPECT_EQ(o.err, console("vdump: odd.shp: record 1, priceb: it is nan(0x7FA00000), a NaN with "
                           "a payload, which no workbook cell holds; no workbook written\n"));
  EXPECT_EQ(slurp(root_ / "out.xlsx"), "kept");
  // A workbook cut short, and one with a bad cell: no control file.
  ASSERT_EQ(vdump("--xlsx VARNOOK.SHP -o shp.xlsx").status, 0);
  const std::string whole = slurp(root_ / "shp.xlsx");
  // A zip's directory stands at its end, so losing the last 100 bytes makes it unreadable though
  // its start is intact.
  std::ofstream(root_ / "cut.xlsx", std::ios::binary) << whole.substr(0, whole.size() - 100);
  o = vdump("--ctl cut.xlsx -o SHIPPERS.CTL");
  EXPECT_EQ(o.status, 1);
  EXPECT_EQ(o.err.substr(0, 35), "vdump: cut.xlsx: it is no workbook:") << o.err;
  EXPECT_NE(o.err.find("; no control file written"), std::string::npos) << o.err;
  EXPECT_EQ(slurp(root_ / "SHIPPERS.CTL"), slurp(fs::path(EXAMPLES) / "SHIPPERS.CTL"));
  // No SHIPPERS.CSV exists in the folder, so the refusal must come from the name alone, before the
  // file is looked for.
  o = vdump("--ctl --sheet Shop SHIPPERS.CSV");
  EXPECT_EQ(o.status, 2);
  EXPECT_EQ(o.err, console("vdump: SHIPPERS.CSV: --sheet names a sheet of a workbook (.xlsx or "
                           ".ods), and this is none\n"));
  o = vdump("--xlsx VARNOOK.SHP");
  EXPECT_EQ(o.status, 2);
  EXPECT_EQ(o.err, console("vdump: --xlsx needs -o FILE.xlsx: a workbook is no text for the "
                           "screen (vdump --help tells more)\n"));
}

// A small zip whose shared strings inflate to 1 GiB is refused, in memory that stays small.
TEST_F(book, refusesapartthatinflatesfar) {
#ifndef PEAKRUN
  GTEST_SKIP() << "peak memory is measured on POSIX systems only";
#else
  // These parts form the chain a reader follows: the package names the workbook, and the
  // workbook's relationships name the sheet and the shared strings. Without the link to t.xml the
  // large part might never be read.
  const std::string rels =
      "<Relationships><Relationship Id=\"r1\" Type=\"x/officeDocument\" "
      "Target=\"xl/workbook.xml\"/></Relationships>";
  const std::string bomb = zipof(
      {{"_rels/.rels", rels},
       {"xl/workbook.xml", "<workbook><sheets><sheet name=\"S\" r:id=\"r1\"/></sheets></workbook>"},
       {"xl/_rels/workbook.xml.rels",
        "<Relationships><Relationship Id=\"r1\" Type=\"x/worksheet\" Target=\"s.xml\"/>"
        "<Relationship Id=\"r2\" Type=\"x/sharedStrings\" Target=\"t.xml\"/></Relationships>"},
       {"xl/s.xml", "<worksheet/>"}},
      spaces(std::uint64_t{1} << 30), "xl/t.xml");
  std::ofstream(root_ / "bomb.xlsx", std::ios::binary) << bomb;
  const fs::path peak = base_ / "peak";
  // The command runs under the peak-measuring program, which writes its figure to the file named
  // first. In an AddressSanitizer build, freed memory is held back in a quarantine and would swell
  // the peak, so that is kept to 1 MB.
  captured o = run(root_, "ASAN_OPTIONS=quarantine_size_mb=1 \"" + program(PEAKRUN) + "\" \"" +
                              peak.string() + "\" " + vdumpcmd + " --ctl bomb.xlsx");
  EXPECT_EQ(o.status, 1);
  EXPECT_EQ(o.err,
            "vdump: bomb.xlsx: its part xl/t.xml is larger than 256 MiB uncompressed, far "
            "more than a shop's; no control file written\n");
  const long kb = std::atol(slurp(peak).c_str());
  // atol gives 0 for text that is no number, which would pass the upper bound below without
  // anything having been measured.
  EXPECT_GT(kb, 0);
  // 64 << 10 is 65536 kB, or 64 MiB. That is well under the 256 MiB limit in the message, so a
  // reader that stored the part up to the limit before refusing would fail.
  EXPECT_LT(kb, 64 << 10) << "peak " << kb << " kB";
  std::printf("a %zu-byte zip of a 1 GiB part: refused with a peak memory of %ld kB\n", bomb.size(),
              kb);
#endif
}

// A copy of vdump away from its module, or beside a module that cannot be loaded, refuses every
// workbook with status 2, saying why, and writes nothing; a run without a workbook needs none.
TEST_F(book, amodulethatcannotbeloadedissaid) {
  const fs::path bin = base_ / "bin";
  fs::create_directories(bin);
  fs::copy_file(program(VDUMP), bin / "vdump");
  const std::string copy = "\"" + (bin / "vdump").string() + "\" ";
  const std::string fix = ": reinstall vdump, or use --csv\n";
  fs::copy_file(root_ / "VARNOOK.SHP", root_ / "shop.xlsx");  // no module reads it
  const struct {
    // Null leaves the module out; otherwise the text serves only as a label in the trace, and the
    // file made is empty.
    const char* module;  // what is beside the copy, if anything
    std::string why;
  } cases[] = {
      {nullptr, "vdump's workbook module is missing (neither " + (bin / "vdumpbook.so").string() +
                    " nor " + (bin / "../lib/varnook/vdumpbook.so").lexically_normal().string() +
                    " is there)" + fix},
      {"no module", "can't load vdump's workbook module " + (bin / "vdumpbook.so").string() + " (" +
                        (bin / "vdumpbook.so").string() + ": file too short)" + fix},
  };
  // The order matters: the second case leaves its empty module in bin, where the first needs none.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.module ? c.module : "none");
    // The temporary stream creates an empty file and closes it at once, which the loader then
    // reports as too short.
    if (c.module) std::ofstream(bin / "vdumpbook.so", std::ios::binary);
    captured o = run(root_, copy + "--xlsx VARNOOK.SHP -o shp.xlsx");
    EXPECT_EQ(o.status, 2);
    EXPECT_EQ(o.out, "");
    EXPECT_EQ(o.err, "vdump: VARNOOK.SHP: " + c.why);
    o = run(root_, copy + "--ctl shop.xlsx -o SHIPPERS.CTL");
    EXPECT_EQ(o.status, 2);
    EXPECT_EQ(o.err, "vdump: shop.xlsx: " + c.why);
    std::set<std::string> want = shop;
    want.insert("shop.xlsx");
    EXPECT_EQ(files(), want);
    EXPECT_EQ(slurp(root_ / "SHIPPERS.CTL"), slurp(fs::path(EXAMPLES) / "SHIPPERS.CTL"));
    // CSV output must work even with the module missing or broken, and match what the built vdump
    // gives.
    o = run(root_, copy + "--csv VARNOOK.SHP");
    EXPECT_EQ(o.status, 0);
    EXPECT_EQ(o.out, run(root_, vdumpcmd + " --csv VARNOOK.SHP").out);
  }
}

#else

TEST_F(book, abuildwithoutworkbookssaysso) {
  const std::string none =
      "workbooks are not in this build of vdump (it was built without libxlsxwriter, libzip and "
      "expat): use --csv, or the Linux build\n";
  captured o = vdump("--xlsx VARNOOK.SHP -o shp.xlsx");
  EXPECT_EQ(o.status, 2);
  EXPECT_EQ(o.err, console("vdump: VARNOOK.SHP: " + none));
  // The file need not be a real workbook: the build has nothing to read one with, and the expected
  // message is the same as for writing.
  std::ofstream(root_ / "shop.xlsx", std::ios::binary) << "PK";
  o = vdump("--ctl shop.xlsx -o SHIPPERS.CTL");
  EXPECT_EQ(o.status, 2);
  EXPECT_EQ(o.err, console("vdump: shop.xlsx: " + none));
  // shp.xlsx is not among the names wanted, so the refused export must not have created it.
  std::set<std::string> want = shop;
  want.insert("shop.xlsx");
  EXPECT_EQ(files(), want);
}

#endif

}  // namespace

}  // namespace varnook
