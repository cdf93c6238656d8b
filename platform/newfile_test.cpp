#include "platform/newfile.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>

#ifndef _WIN32
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#endif

#include "tests/support/run.h"
#include "tests/support/tempdir.h"

namespace varnook {

namespace {

namespace fs = std::filesystem;

class newfiletest : public testing::Test {
 protected:
  void SetUp() override { dir_ = freshdir("newfile"); }
  void TearDown() override { fs::remove_all(dir_); }
  std::string path(const std::string& name) const { return (dir_ / name).string(); }
  void put(const std::string& name, const std::string& bytes) const {
    std::ofstream(dir_ / name, std::ios::binary) << bytes;
  }
  // The names in the folder: a new file left behind shows here.
  std::set<std::string> names() const {
    std::set<std::string> n;
    for (const auto& e : fs::directory_iterator(dir_)) n.insert(e.path().filename().string());
    return n;
  }
  fs::path dir_;
};

TEST_F(newfiletest, replacesthetargetonlywhencommitted) {
  put("CATALOG.CTL", "old");
  newfile f;
  ASSERT_TRUE(f.open(path("CATALOG.CTL")));
  ASSERT_TRUE(f.write("new "));
  ASSERT_TRUE(f.write("catalog"));
  EXPECT_EQ(slurp(dir_ / "CATALOG.CTL"), "old");  // nothing seen before the commit
  ASSERT_TRUE(f.commit()) << f.error();
  EXPECT_EQ(slurp(dir_ / "CATALOG.CTL"), "new catalog");
  EXPECT_EQ(names(), std::set<std::string>{"CATALOG.CTL"});
  // A new target is made; an abandoned one, or one given up by its destructor, is not.
  ASSERT_TRUE(f.open(path("fresh.csv")));
  ASSERT_TRUE(f.write("x") && f.commit());
  EXPECT_EQ(slurp(dir_ / "fresh.csv"), "x");
  ASSERT_TRUE(f.open(path("CATALOG.CTL")));
  ASSERT_TRUE(f.write("lost"));
  f.abandon();
  {
    newfile g;
    ASSERT_TRUE(g.open(path("CATALOG.CTL")));
    ASSERT_TRUE(g.write("lost too"));
  }
  EXPECT_EQ(slurp(dir_ / "CATALOG.CTL"), "new catalog");
  EXPECT_EQ(names(), (std::set<std::string>{"CATALOG.CTL", "fresh.csv"}));
}

TEST_F(newfiletest, cannotcreateinamissingfolder) {
  newfile f;
  EXPECT_FALSE(f.open(path("nowhere/CATALOG.CTL")));
  EXPECT_EQ(f.error(), ENOENT);
  EXPECT_FALSE(f.write("x"));
  EXPECT_FALSE(f.commit());
}

// A folder where the target would be: nothing is written, the folder stays, no new file is left.
TEST_F(newfiletest, afolderinthewayisleftasitwas) {
  fs::create_directories(dir_ / "D.CTL" / "inside");
  newfile f;
  if (f.open(path("D.CTL"))) f.write("new");  // refused here, or at the rename
  EXPECT_FALSE(f.commit());
  EXPECT_TRUE(fs::is_directory(dir_ / "D.CTL" / "inside"));
  EXPECT_EQ(names(), (std::set<std::string>{"D.CTL"}));
}

#ifndef _WIN32

TEST_F(newfiletest, keepsthemodeandthelink) {
  put("real.ctl", "old");
  fs::permissions(dir_ / "real.ctl", fs::perms(0640));
  fs::create_symlink("real.ctl", dir_ / "CATALOG.CTL");
  newfile f;
  ASSERT_TRUE(f.open(path("CATALOG.CTL")));
  ASSERT_TRUE(f.write("new") && f.commit());
  EXPECT_TRUE(fs::is_symlink(dir_ / "CATALOG.CTL"));
  EXPECT_EQ(slurp(dir_ / "real.ctl"), "new");
  EXPECT_EQ(fs::status(dir_ / "real.ctl").permissions(), fs::perms(0640));
  EXPECT_EQ(names(), (std::set<std::string>{"CATALOG.CTL", "real.ctl"}));
}

// The owner and the mode of the file replaced stay, where the run may give a file to another;
// a file of several names is refused, the names left as they were; a link to nothing makes the
// file it names, the link kept.
TEST_F(newfiletest, keepstheownerandrefusesafileofseveralnames) {
  put("SHOP.CSV", "old");
  if (geteuid() == 0) {
    ASSERT_EQ(chown(path("SHOP.CSV").c_str(), 65534, 65534), 0);
    ASSERT_EQ(chmod(path("SHOP.CSV").c_str(), 0600), 0);
    newfile f;
    ASSERT_TRUE(f.open(path("SHOP.CSV")));
    ASSERT_TRUE(f.write("new") && f.commit()) << f.why();
    struct stat st {};
    ASSERT_EQ(stat(path("SHOP.CSV").c_str(), &st), 0);
    EXPECT_EQ(st.st_uid, 65534u);
    EXPECT_EQ(st.st_gid, 65534u);
    EXPECT_EQ(st.st_mode & 07777, 0600u);
    EXPECT_EQ(slurp(dir_ / "SHOP.CSV"), "new");
  }
  fs::create_hard_link(dir_ / "SHOP.CSV", dir_ / "other.csv");
  newfile f;
  EXPECT_FALSE(f.open(path("SHOP.CSV")));
  EXPECT_EQ(f.why(), "it has 2 names (hard links), which a new file in its place would part");
  EXPECT_EQ(names(), (std::set<std::string>{"SHOP.CSV", "other.csv"}));
  fs::create_symlink("made.csv", dir_ / "LINK.CSV");
  ASSERT_TRUE(f.open(path("LINK.CSV")));
  ASSERT_TRUE(f.write("through") && f.commit()) << f.why();
  EXPECT_TRUE(fs::is_symlink(dir_ / "LINK.CSV"));
  EXPECT_EQ(slurp(dir_ / "made.csv"), "through");
}

// A target changed after the open, as by an editor saving it meanwhile, is left as it is now,
// and the new file is kept beside it, under the name kept() gives.
TEST_F(newfiletest, atargetchangedmeanwhileisleftandthenewfilekept) {
  put("CATALOG.CTL", "old\n");
  newfile f;
  ASSERT_TRUE(f.open(path("CATALOG.CTL")));
  ASSERT_TRUE(f.write("fixed\n"));
  std::ofstream(dir_ / "CATALOG.CTL", std::ios::app) << "added\n";
  EXPECT_FALSE(f.commit());
  EXPECT_EQ(f.why(), "it changed while the new file was written, and is left as it is now");
  EXPECT_EQ(slurp(dir_ / "CATALOG.CTL"), "old\nadded\n");
  ASSERT_FALSE(f.kept().empty());
  EXPECT_EQ(slurp(f.kept()), "fixed\n");
  EXPECT_EQ(names().size(), 2u);
}

// A stop signal while the new file is written removes it, and ends the process by the signal.
TEST_F(newfiletest, astopsignalremovesthenewfile) {
  put("CATALOG.CTL", "old");
  for (int sig : {SIGINT, SIGTERM, SIGHUP}) {
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      for (int s : {SIGINT, SIGTERM, SIGHUP}) std::signal(s, SIG_DFL);
      newfile f;
      if (f.open(path("CATALOG.CTL")) && f.write("half")) std::raise(sig);
      _exit(3);
    }
    int st = 0;
    ASSERT_EQ(waitpid(child, &st, 0), child);
    EXPECT_TRUE(WIFSIGNALED(st) && WTERMSIG(st) == sig) << sig;
    EXPECT_EQ(names(), std::set<std::string>{"CATALOG.CTL"}) << sig;
    EXPECT_EQ(slurp(dir_ / "CATALOG.CTL"), "old");
  }
}

// A device is written to as it is: nothing can be renamed over it.
TEST_F(newfiletest, writesadevicedirectly) {
  newfile f;
  ASSERT_TRUE(f.open("/dev/null"));
  ASSERT_TRUE(f.write("x") && f.commit());
  EXPECT_TRUE(fs::is_character_file("/dev/null"));
  if (!fs::exists("/dev/full")) return;
  ASSERT_TRUE(f.open("/dev/full"));
  f.write(std::string(1 << 16, 'x'));
  EXPECT_FALSE(f.commit());
  EXPECT_EQ(f.error(), ENOSPC);
}

// A disk that fills up as the file is written: the target keeps what it held.
TEST_F(newfiletest, afullfilesystemleavesthetargetasitwas) {
  put("SHIPPERS.CTL", "old");
  rlimit was{};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &was), 0);
  rlimit small = was;
  small.rlim_cur = 4096;
  auto* handler = std::signal(SIGXFSZ, SIG_IGN);
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  newfile f;
  bool opened = f.open(path("SHIPPERS.CTL"));
  if (opened) f.write(std::string(1 << 16, 'x'));
  bool committed = opened && f.commit();
  int err = f.error();
  setrlimit(RLIMIT_FSIZE, &was);
  std::signal(SIGXFSZ, handler);
  ASSERT_TRUE(opened);
  EXPECT_FALSE(committed);
  EXPECT_EQ(err, EFBIG);
  EXPECT_EQ(slurp(dir_ / "SHIPPERS.CTL"), "old");
  EXPECT_EQ(names(), std::set<std::string>{"SHIPPERS.CTL"});
}

#endif

}  // namespace

}  // namespace varnook
