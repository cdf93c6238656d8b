/*
 * Runs parsedump on tables of command lines and compares the options it gives with those expected.
 * The first table covers the kind, the file names and --ctl, the second the output options. A row
 * that expects an error has only its message compared, as the loops skip the other fields.
 */
#include "vdump/options.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/forms.h"
#include "common/kinds.h"

namespace varnook {

namespace {

TEST(dumpoptions, readsthecommandline) {
  // The row with "--" shows that what follows it is a file name even when it looks like an option:
  // --ctl lands in files and ctl stays false.
  struct {
    std::vector<std::string> args;
    bool ctl;
    // Compared by address, so type must point into kinds itself; null means that no --type was
    // given.
    const kind* type;
    std::vector<std::string> files;
    std::string error;
  } cases[] = {
      {{"VARNOOK.CAT", "b.pay"}, false, nullptr, {"VARNOOK.CAT", "b.pay"}, ""},
      {{"--ctl", "--type", "shp", "x"}, true, &kinds[2], {"x"}, ""},
      {{"--type=pay", "--", "--ctl"}, false, &kinds[1], {"--ctl"}, ""},
      {{"-"}, false, nullptr, {"-"}, ""},
      {{}, false, nullptr, {}, "no file named"},
      {{"--ctl", "a", "b"}, true, nullptr, {"a", "b"}, "--ctl takes one file"},
      {{"--type", "CAT", "a"}, false, nullptr, {}, "--type needs cat, pay or shp"},
      {{"a", "--type"}, false, nullptr, {"a"}, "--type needs cat, pay or shp"},
      {{"-x", "a"}, false, nullptr, {}, "unknown option -x"},
  };
  for (const auto& c : cases) {
    dumpoptions o = parsedump(c.args);
    // The row without arguments has no first one to name it by in a failure.
    std::string at = c.args.empty() ? "(none)" : c.args[0];
    EXPECT_EQ(o.error, c.error) << at;
    // After an error the rest is not promised: the -x row lists no files, though nothing checks
    // that.
    if (!c.error.empty()) continue;
    EXPECT_EQ(o.ctl, c.ctl) << at;
    EXPECT_EQ(o.type, c.type) << at;
    EXPECT_EQ(o.files, c.files) << at;
  }
  // Help needs no file, so the check that gives "no file named" for an empty command line must be
  // skipped.
  EXPECT_TRUE(parsedump({"--help"}).help);
  EXPECT_EQ(parsedump({"--help"}).error, "");
}

// The outputs' options: where the output goes, the CSV's form, a sheet's decimal sign.
TEST(dumpoptions, readstheoutputsoptions) {
  // Rows that don't set form or sign expect plain and told, which shows that one option leaves the
  // others' defaults alone.
  struct {
    std::vector<std::string> args;
    std::string out;
    csvform form;
    decimals sign;
    std::string error;
  } cases[] = {
      {{"-o", "SHIPPERS.CTL", "--ctl", "s.csv"},
       "SHIPPERS.CTL",
       csvform::plain,
       decimals::told,
       ""},
      {{"--output=x.csv", "--csv=excel", "a.shp"}, "x.csv", csvform::excel, decimals::told, ""},
      {{"--csv=semicolon", "a.shp"}, "", csvform::semicolon, decimals::told, ""},
      {{"--ctl", "--decimal-comma", "s.csv"}, "", csvform::plain, decimals::comma, ""},
      {{"--ctl", "--decimal-point", "s.csv"}, "", csvform::plain, decimals::point, ""},
      {{"a.shp", "-o"}, "", csvform::plain, decimals::told, "-o needs a file name"},
      {{"--csv=tabs", "a.shp"},
       "",
       csvform::plain,
       decimals::told,
       "--csv= needs excel or semicolon"},
      {{"--csv=excel", "--json", "a.shp"},
       "",
       csvform::plain,
       decimals::told,
       "choose one of --ctl, --csv, --json and --xlsx"},
      {{"--xlsx", "-o", "b.xlsx", "a.shp"}, "b.xlsx", csvform::plain, decimals::told, ""},
      {{"--ctl", "--sheet", "Shop", "b.xlsx"}, "", csvform::plain, decimals::told, ""},
      {{"--xlsx", "a.shp"},
       "",
       csvform::plain,
       decimals::told,
       "--xlsx needs -o FILE.xlsx: a workbook is no text for the screen"},
      {{"--sheet=Shop", "b.xlsx"},
       "",
       csvform::plain,
       decimals::told,
       "--sheet goes with --ctl, to read a workbook"},
  };
  for (const auto& c : cases) {
    dumpoptions o = parsedump(c.args);
    // Each row here has at least one argument, so args[0] needs no guard; a row with none would.
    EXPECT_EQ(o.error, c.error) << c.args[0];
    if (!c.error.empty()) continue;
    EXPECT_EQ(o.out, c.out) << c.args[0];
    EXPECT_EQ(o.form, c.form) << c.args[0];
    EXPECT_EQ(o.sign, c.sign) << c.args[0];
  }
}

}  // namespace

}  // namespace varnook
