#include "common/args.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/kinds.h"

namespace varnook {

namespace {

TEST(args, readsthecommandline) {
  struct {
    std::vector<std::string> args;
    bool ctl;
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
    options o = parse(c.args);
    std::string at = c.args.empty() ? "(none)" : c.args[0];
    EXPECT_EQ(o.error, c.error) << at;
    if (!c.error.empty()) continue;
    EXPECT_EQ(o.ctl, c.ctl) << at;
    EXPECT_EQ(o.type, c.type) << at;
    EXPECT_EQ(o.files, c.files) << at;
  }
  EXPECT_EQ(parse({}, tool::vcheck).error, "");
  for (const char* vdumps :
       {"--ctl", "--csv", "--json", "--csv=excel", "-o", "--decimal-comma"})  // vdump's own
    EXPECT_EQ(parse({vdumps, "a"}, tool::vcheck).error, "unknown option " + std::string(vdumps));
  EXPECT_EQ(parse({"--type=shp", "a", "b"}, tool::vcheck).files.size(), 2u);
  EXPECT_TRUE(parse({"--help"}).help);
  EXPECT_EQ(parse({"--help"}).error, "");
}

// The outputs' options: where the output goes, the CSV's form, a sheet's decimal sign.
TEST(args, readstheoutputsoptions) {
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
       "choose one of --ctl, --csv and --json"},
  };
  for (const auto& c : cases) {
    options o = parse(c.args);
    EXPECT_EQ(o.error, c.error) << c.args[0];
    if (!c.error.empty()) continue;
    EXPECT_EQ(o.out, c.out) << c.args[0];
    EXPECT_EQ(o.form, c.form) << c.args[0];
    EXPECT_EQ(o.sign, c.sign) << c.args[0];
  }
}

TEST(kinds, aretoldbyextensionwithoutregardtocase) {
  struct {
    std::string name;
    const kind* want;
  } cases[] = {
      {"VARNOOK.CAT", &kinds[0]},
      {"backup/varnook.Pay", &kinds[1]},
      {"old.shp", &kinds[2]},
      {"VARNOOK", nullptr},
      {"cat.d/VARNOOK", nullptr},
      {"CATALOG.CTL", nullptr},
      {"C:\\Shop\\VARNOOK.SHP", &kinds[2]},
      {"cat.d\\VARNOOK", nullptr},
  };
  for (const auto& c : cases) EXPECT_EQ(byname(c.name), c.want) << c.name;
  EXPECT_EQ(byctl("C:\\Shop\\catalog.ctl"), &kinds[0]);
  EXPECT_EQ(byctl("shop/PAYMETH.CTL"), &kinds[1]);
  EXPECT_EQ(byctl("SHIPPERS.CTL.bak"), nullptr);
  for (const kind& k : kinds) EXPECT_EQ(k.names.size(), k.compilepass.targets.size()) << k.tag;
}

}  // namespace

}  // namespace varnook
