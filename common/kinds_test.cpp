/*
 * Holds the name lookups to the exact table entry, by pointer, for mixed case, either slash and
 * dots in folder names.
 */
#include "common/kinds.h"

#include <gtest/gtest.h>

#include <string>

namespace varnook {

namespace {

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
  // Catches a name added without its slot or a slot without its name; only the counts are
  // compared, not the order.
  for (const kind& k : kinds) EXPECT_EQ(k.names.size(), k.compilepass.targets.size()) << k.tag;
}

}  // namespace

}  // namespace varnook
