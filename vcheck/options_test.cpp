/*
 * Tests that vcheck's command line accepts its own and the shared options, refuses those of vdump
 * by name, and wants --fix beside --dry-run.
 */
#include "vcheck/options.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace varnook {

namespace {

TEST(checkoptions, readsthecommandline) {
  EXPECT_EQ(parsecheck({}).error, "");
  for (const char* vdumps :
       {"--ctl", "--csv", "--json", "--csv=excel", "-o", "--decimal-comma"})  // vdump's own
    EXPECT_EQ(parsecheck({vdumps, "a"}).error, "unknown option " + std::string(vdumps));
  EXPECT_EQ(parsecheck({"--type=shp", "a", "b"}).files.size(), 2u);
  // Both switches together are valid, so the error must stay empty.
  const checkoptions o = parsecheck({"--fix", "--dry-run", "a"});
  EXPECT_TRUE(o.fix && o.dryrun && o.error.empty());
  EXPECT_EQ(parsecheck({"--dry-run", "a"}).error, "--dry-run goes with --fix");
}

}  // namespace

}  // namespace varnook
