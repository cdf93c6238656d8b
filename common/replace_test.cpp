#include "common/replace.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "tests/support/tempdir.h"

namespace varnook {
namespace {

namespace fs = std::filesystem;

std::string slurp(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

void put(const fs::path& p, const std::string& bytes) {
  std::ofstream(p, std::ios::binary) << bytes;
}

TEST(replace, replacesthewholefileandleavesnothingbeside) {
  fs::path dir = freshdir("replace");
  put(dir / "A.CTL", "old\n");
  EXPECT_EQ(replace((dir / "A.CTL").string(), std::string("new\0\r\n", 6)), "");
  EXPECT_EQ(slurp(dir / "A.CTL"), std::string("new\0\r\n", 6));
  EXPECT_FALSE(fs::exists(dir / "A.CTL.new"));
#ifndef _WIN32
  // Through a link, the file it names is replaced and the link stays.
  fs::create_symlink("A.CTL", dir / "L.CTL");
  EXPECT_EQ(replace((dir / "L.CTL").string(), "linked\n"), "");
  EXPECT_TRUE(fs::is_symlink(dir / "L.CTL"));
  EXPECT_EQ(slurp(dir / "A.CTL"), "linked\n");
#endif
  fs::remove_all(dir);
}

// Each failure leaves the target as it was and no new file: a new file in the way, one that
// cannot be renamed over the target (a folder of that name), one that cannot be created.
TEST(replace, afailureleavesthetargetasitwas) {
  fs::path dir = freshdir("replace");
  put(dir / "A.CTL", "old\n");
  fs::create_directories(dir / "A.CTL.new");
  std::string why = replace((dir / "A.CTL").string(), "new\n");
  EXPECT_NE(why.find("A.CTL.new is in the way"), std::string::npos) << why;
  EXPECT_EQ(slurp(dir / "A.CTL"), "old\n");
  EXPECT_TRUE(fs::is_directory(dir / "A.CTL.new"));

  fs::create_directories(dir / "D.CTL" / "inside");
  why = replace((dir / "D.CTL").string(), "new\n");
  EXPECT_NE(why.find("can't rename"), std::string::npos) << why;
  EXPECT_TRUE(fs::is_directory(dir / "D.CTL" / "inside"));
  EXPECT_FALSE(fs::exists(dir / "D.CTL.new"));

  why = replace((dir / "nodir" / "A.CTL").string(), "new\n");
  EXPECT_NE(why.find("can't create"), std::string::npos) << why;
  EXPECT_FALSE(fs::exists(dir / "nodir"));
  fs::remove_all(dir);
}

}  // namespace
}  // namespace varnook
