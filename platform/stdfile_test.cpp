#include "platform/stdfile.h"

#include <gtest/gtest.h>

#ifndef _WIN32
#include <unistd.h>
#endif

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "tests/support/tempdir.h"

namespace varnook {

namespace {

namespace fs = std::filesystem;

// Runs in a fresh directory holding the given entries; a name ending in '/' is a directory.
class dirtest : public testing::Test {
 protected:
  void SetUp() override {
    old_ = fs::current_path();
    dir_ = freshdir("io");
    fs::current_path(dir_);
  }
  void TearDown() override {
    fs::current_path(old_);
    fs::remove_all(dir_);
  }
  // Empties the directory, then makes the given entries in it.
  static void make(const std::vector<std::string>& names) {
    for (const auto& e : fs::directory_iterator(".")) fs::remove_all(e.path());
    for (const auto& n : names) {
      if (n.back() == '/')
        fs::create_directory(n);
      else
        std::ofstream(n) << "x";
    }
  }
  fs::path old_, dir_;
};

TEST_F(dirtest, findnamematcheswithoutregardtocase) {
  struct named {
    std::vector<std::string> entries;
    std::string want;
  };
  auto check = [](const std::vector<named>& cases) {
    for (const auto& c : cases) {
      make(c.entries);
      std::string name;
      EXPECT_TRUE(platform::findname("CATALOG.CTL", name));
      EXPECT_EQ(name, c.want) << testing::PrintToString(c.entries);
    }
  };
  check({
      {{}, ""},
      {{"OTHER.CTL", "catalog.ctl.bak"}, ""},
      {{"Catalog.Ctl"}, "Catalog.Ctl"},
      {{"catalog.ctl/"}, "catalog.ctl"},
  });
  // Names that differ only in case stand side by side only where the file system tells
  // them apart (not on Windows).
  make({"x", "X"});
  if (std::distance(fs::directory_iterator("."), fs::directory_iterator()) != 2)
    GTEST_SKIP() << "the file system here does not tell names apart by case";
  check({
      {{"CATALOG.CTL", "Catalog.ctl", "catalog.ctl"}, "catalog.ctl"},
      {{"cATALOG.CTL", "CATALOG.CTL", "Catalog.ctl"}, "CATALOG.CTL"},
      {{"catALOG.CTL", "cAtalog.ctl", "CAtalog.ctl"}, "CAtalog.ctl"},
  });
}

// A file is told by its device and its index together: the same index on another device is
// another file; an open file and its names, links followed, are the same file.
TEST_F(dirtest, afileistoldbydeviceandindex) {
  struct {
    platform::fileid a, b;
    bool same;
  } cases[] = {
      {{1, 5}, {1, 5}, true},
      {{1, 5}, {2, 5}, false},
      {{1, 5}, {1, 6}, false},
  };
  for (const auto& c : cases) EXPECT_EQ(c.a == c.b, c.same) << c.a.dev << " " << c.b.dev;
  make({"CATALOG.CTL", "OTHER.CTL"});
  fs::create_hard_link("CATALOG.CTL", "VARNOOK.CAT");
  std::FILE* f = platform::openin("CATALOG.CTL");
  ASSERT_NE(f, nullptr);
  platform::fileid open, named, linked, other;
  ASSERT_TRUE(platform::idof(f, open));
  std::fclose(f);
  EXPECT_EQ(platform::idof("CATALOG.CTL", named), platform::named::yes);
  EXPECT_EQ(platform::idof("VARNOOK.CAT", linked), platform::named::yes);
  EXPECT_EQ(platform::idof("OTHER.CTL", other), platform::named::yes);
  EXPECT_EQ(platform::idof("NONE.CTL", other), platform::named::no);
  EXPECT_TRUE(open == named && named == linked);
  EXPECT_FALSE(open == other);
  EXPECT_TRUE(platform::samefile("CATALOG.CTL", "VARNOOK.CAT"));
  EXPECT_FALSE(platform::samefile("CATALOG.CTL", "OTHER.CTL"));
  EXPECT_FALSE(platform::samefile("CATALOG.CTL", "NONE.CTL"));
}

TEST(closechecked, reportsalostwrite) {
  if (!fs::exists("/dev/full")) GTEST_SKIP() << "no /dev/full here";
  std::FILE* f = std::fopen("/dev/full", "wb");
  ASSERT_NE(f, nullptr);
  filesink out(f);
  EXPECT_TRUE(out.write(reinterpret_cast<const unsigned char*>("abc"), 3));  // buffered
  EXPECT_FALSE(closechecked(f));
}

}  // namespace

TEST(closechecked, reportsafailedclose) {
#ifdef _WIN32
  GTEST_SKIP() << "closes a descriptor under its stream";
#else
  // Everything is flushed; only the close fails, as on a file system that reports its errors
  // at the close.
  std::FILE* f = std::tmpfile();
  ASSERT_NE(f, nullptr);
  ASSERT_GE(std::fputs("abc", f), 0);
  ASSERT_EQ(std::fflush(f), 0);
  ASSERT_EQ(close(fileno(f)), 0);
  EXPECT_FALSE(closechecked(f));
#endif
}

}  // namespace varnook
