// Runs of the built vcompile that things go wrong for: failing system calls, two runs at once,
// a write cut short, a stop signal. Whatever happens, the control files stay as they were and
// every compiled file holds whole records only.
#include <gtest/gtest.h>

#ifndef _WIN32
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>
#endif

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/harness.h"

// strace runs the program under test where no checker of the build's own shares its process.
#if !defined(_WIN32) && !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
#define STRACED 1
#endif

namespace varnook {
namespace {

const std::string ctls[] = {"CATALOG.CTL", "PAYMETH.CTL", "SHIPPERS.CTL"};
const std::pair<std::string, std::size_t> outs[] = {
    {"VARNOOK.CAT", 458}, {"VARNOOK.PAY", 102}, {"VARNOOK.SHP", 67}};

// A catalog of n items of 11 lines, about 500 bytes each.
[[maybe_unused]] std::string catalog(int n, const std::string& desc = "Swift") {
  std::string item = "Tools\n" + desc + "\n45\n1.8\n";
  for (int note = 0; note < 6; ++note) item += std::string(70, 'n') + "\n";
  item += "&\n";
  std::string s;
  for (int i = 0; i < n; ++i) s += item;
  return s;
}

// Waits, sleeping, until ready() holds.
template <class F>
void await(F ready) {
  while (!ready()) std::this_thread::sleep_for(std::chrono::milliseconds(5));
}

class faults : public e2e {
 protected:
  // Every compiled file left holds whole records only.
  void expectwhole(const std::string& what) {
    for (const auto& [name, size] : outs) {
      std::error_code ec;
      auto n = fs::file_size(dir() / name, ec);
      if (!ec) {
        EXPECT_EQ(n % size, 0u) << name << " after " << what;
      }
    }
  }
};

#ifdef STRACED
// How many calls of sys a run makes, as strace counts them.
int calls(const std::string& strace, const fs::path& dir, const std::string& vcompile,
          const std::string& sys, const fs::path& scratch) {
  fs::path count = scratch / "count";
  runin(dir, strace + " -f -c -o \"" + count.string() + "\" -e trace=" + sys + " " + vcompile +
                 " >/dev/null 2>&1");
  std::ifstream in(count);
  for (std::string line; std::getline(in, line);) {
    // % time, seconds, usecs/call, calls, errors (or nothing), syscall
    std::istringstream words(line);
    std::vector<std::string> w{std::istream_iterator<std::string>(words), {}};
    if (w.size() >= 5 && w.back() == sys) return std::stoi(w[3]);
  }
  return 0;
}
#endif

// The set-ups the fault sweep runs on: the examples as they are, with old compiled files in
// place, with VARNOOK.CAT a second name of CATALOG.CTL, and a shop of 10,000 items.
enum class scene { examples, oldfiles, hardlink, shop };
const char* const scenes[] = {"examples", "oldfiles", "hardlink", "shop"};
void PrintTo(scene s, std::ostream* os) { *os << scenes[static_cast<int>(s)]; }

// Each system call a run makes fails in turn, in one set-up: every run ends with the control
// files as they were and whole records only, and either as the run without faults ends or with
// status 1 and a message (127 where the program could not even be loaded). A directory read that
// sees an empty folder is one of the faults.
class sweep : public faults, public testing::WithParamInterface<std::tuple<scene, std::string>> {};

// A test's name: its set-up and its call.
std::string sweepname(const testing::TestParamInfo<sweep::ParamType>& p) {
  std::string call = std::get<1>(p.param);
  if (call.back() == '0') call = call.substr(0, call.find('=')) + "empty";
  return std::string(scenes[static_cast<int>(std::get<0>(p.param))]) + "_" + call;
}

TEST_P(sweep, eachfailingcallkeepsthecontrolfilesandwholerecords) {
#ifndef STRACED
  GTEST_SKIP() << "needs strace, and a build with no checker of its own in the process";
#else
  const std::string strace = "/usr/bin/strace";
  if (!fs::exists(strace)) GTEST_SKIP() << "needs " << strace;
  const scene where = std::get<0>(GetParam());  // a lambda takes no structured binding here
  const std::string call = std::get<1>(GetParam());
  files ctlfiles = examples();
  if (where == scene::shop) ctlfiles["CATALOG.CTL"] = catalog(10000);
  auto setup = [&] {
    fs::remove_all(dir());
    fs::create_directories(dir());
    put(ctlfiles);
    if (where == scene::oldfiles)
      put({{"VARNOOK.CAT", std::string(458 * 40, 'o')}, {"VARNOOK.SHP", std::string(67 * 5, 'o')}});
    if (where == scene::hardlink)
      fs::create_hard_link(dir() / "CATALOG.CTL", dir() / "VARNOOK.CAT");
  };
  setup();
  outcome clean = run();
  // "getdents64=0": the call gives an empty folder, as at its end.
  const std::string sys = call.substr(0, call.find('='));
  const std::string fault = sys == call ? "error=EIO" : "retval=0";
  setup();
  const int n = calls(strace, dir(), vcompile, sys, root_);
  if (n == 0) GTEST_SKIP() << "no " << sys << " call in this set-up";
  for (int when = 1; when <= n; ++when) {
    setup();
    const std::string what = call + " call " + std::to_string(when) + " failing";
    const std::string plain = vcompile;
    vcompile = strace + " -f -o /dev/null -e trace=" + sys + " -e inject=" + sys + ":" + fault +
               ":when=" + std::to_string(when) + " " + plain;
    outcome o = run(
        "", "2>\"" + (root_ / "stderr").string() + "\" >\"" + (root_ / "stdout").string() + "\"");
    vcompile = plain;
    const std::string err = slurp(root_ / "stderr");
    for (const std::string& c : ctls) EXPECT_EQ(o.left[c], ctlfiles.at(c)) << what;
    if (where != scene::hardlink) expectwhole(what);  // there VARNOOK.CAT is the catalog itself
    if (o.status == 0) {
      EXPECT_EQ(o.out, clean.out) << what;
      EXPECT_TRUE(o.left == clean.left) << what;
      // A lock that could not be had is said, as the run goes on without it.
      if (sys == "flock") {
        EXPECT_NE(err.find("vcompile: can't lock "), std::string::npos) << what;
      }
    } else if (o.status == 1) {
      // The report says what failed, or standard error does.
      const bool said = o.out.find("Error! ") != std::string::npos ||
                        o.out.find("ERROR! ") != std::string::npos ||
                        err.find("vcompile: ") != std::string::npos;
      EXPECT_TRUE(said) << what << ":\n" << o.out << err;
    } else {
      EXPECT_EQ(o.status, 127) << what;
      EXPECT_EQ(o.out, "") << what;
    }
  }
#endif
}

INSTANTIATE_TEST_SUITE_P(faults, sweep,
                         testing::Combine(testing::Values(scene::examples, scene::oldfiles,
                                                          scene::hardlink, scene::shop),
                                          testing::Values("openat", "newfstatat", "getdents64",
                                                          "getdents64=0", "read", "write", "close",
                                                          "ftruncate", "flock", "fcntl")),
                         sweepname);

// A new file that cannot be written out to the disk is not renamed over its target, which a crash
// just after the rename could otherwise leave empty: vdump -o says so and leaves it as it was.
TEST_F(faults, anewfilenotwrittenouttothediskreplacesnothing) {
#ifndef STRACED
  GTEST_SKIP() << "needs strace, and a build with no checker of its own in the process";
#else
  const std::string strace = "/usr/bin/strace";
  if (!fs::exists(strace)) GTEST_SKIP() << "needs " << strace;
  put(examples());
  outcome compiled = run();
  ASSERT_EQ(compiled.status, 0);
  vcompile = strace +
             " -f -o /dev/null -e trace=fsync,fdatasync -e inject=fsync,fdatasync:error=EIO \"" +
             program(VDUMP) + "\" --ctl VARNOOK.SHP -o SHIPPERS.CTL";
  outcome o = run();
  EXPECT_EQ(o.status, 1);
  EXPECT_TRUE(o.left == compiled.left) << "SHIPPERS.CTL as it was, and no new file left";
#endif
}

// A run cut short by a limit on file sizes, as by a full disk, keeps the records written before
// and no part of one after them.
TEST_F(faults, ashortwriteleaveswholerecords) {
#ifdef _WIN32
  GTEST_SKIP() << "needs prlimit";
#else
  const char* prlimit = "/usr/bin/prlimit";
  if (!fs::exists(prlimit)) GTEST_SKIP() << "needs " << prlimit;
  put(examples());
  put({{"CATALOG.CTL", catalog(3000)}});
  for (int limit : {100 * 1024, 1 << 20}) {
    vcompile = std::string(prlimit) + " --fsize=" + std::to_string(limit) + " \"" +
               program(VCOMPILE) + "\"";
    outcome o = run();
    EXPECT_EQ(o.status, 1) << limit;
    EXPECT_EQ(o.out, console(banner + "| Compiling CATALOG.CTL\nError! Can't write VARNOOK.CAT\n"));
    EXPECT_EQ(fs::file_size(dir() / "VARNOOK.CAT"), limit - limit % 458u)
        << "the records that fit stay, and nothing of the next";
  }
#endif
}

// Replacing a large compiled file, the early write-out to the disk fails as on a failing or
// full disk: the run says it cannot write, with whole records only.
TEST_F(faults, afailingwriteoutcannotwrite) {
#if !defined(STRACED) || !defined(__linux__)
  GTEST_SKIP() << "needs strace, and Linux's early write-out";
#else
  const std::string strace = "/usr/bin/strace";
  if (!fs::exists(strace)) GTEST_SKIP() << "needs " << strace;
  for (const char* error : {"EIO", "ENOSPC"}) {
    put(examples());
    put({{"CATALOG.CTL", catalog(30000)}, {"VARNOOK.CAT", std::string(458 * 10, 'o')}});
    const std::string plain = vcompile;
    vcompile =
        strace +
        " -f -o /dev/null -e trace=sync_file_range -e inject=sync_file_range:error=" + error + " " +
        plain;
    outcome o = run();
    vcompile = plain;
    EXPECT_EQ(o.status, 1) << error;
    EXPECT_EQ(o.out, console(banner + "| Compiling CATALOG.CTL\nError! Can't write VARNOOK.CAT\n"))
        << error;
    EXPECT_EQ(fs::file_size(dir() / "VARNOOK.CAT") % 458, 0u) << error;
  }
#endif
}

#ifndef _WIN32
// Starts vcompile in dir, its report and complaints going to files there, with the signals as
// the test has them (prefix may set them): returns its process.
pid_t startvcompile(const fs::path& dir, const std::string& vcompile, const std::string& tag,
                    const std::string& prefix = "") {
  std::string cmd = "cd \"" + dir.string() + "\" && " + prefix + "exec " + vcompile + " >" + tag +
                    ".out 2>" + tag + ".err";
  const char* argv[] = {"/bin/sh", "-c", cmd.c_str(), nullptr};
  pid_t pid = -1;
  EXPECT_EQ(posix_spawn(&pid, "/bin/sh", nullptr, nullptr, const_cast<char**>(argv), environ), 0);
  return pid;
}

// How a process ended: its exit status, or minus the signal that ended it, which an exit status
// cannot be taken for.
int ended(pid_t pid) {
  int st = 0;
  EXPECT_EQ(waitpid(pid, &st, 0), pid);
  return WIFSIGNALED(st) ? -WTERMSIG(st) : WEXITSTATUS(st);
}

// What a file holds once it exists, waiting for it.
std::string awaited(const fs::path& p) {
  await([&] { return fs::exists(p) && !slurp(p).empty(); });
  return slurp(p);
}

// A lock as vcompile takes it, held by the test: on a folder (as the shop program would take it
// to read whole files) or on a file.
class held {
 public:
  explicit held(const fs::path& p, int how = LOCK_EX) : fd_(open(p.c_str(), O_RDONLY | O_CLOEXEC)) {
    EXPECT_GE(fd_, 0) << p;
    EXPECT_EQ(flock(fd_, how), 0) << p;
  }
  ~held() { release(); }
  held(const held&) = delete;
  held& operator=(const held&) = delete;
  void release() {
    if (fd_ >= 0) close(fd_);
    fd_ = -1;
  }

 private:
  int fd_;
};

// The waiting line of a run held up by the test's own process, holding its lock as a run does
// or shared, as a reader does.
std::string waitingfor(const std::string& what, bool shared = false) {
  const std::string who = "(process " + std::to_string(getpid()) + ")";
  return "vcompile: " +
         (shared ? "another process " + who + " is reading the compiled files of this folder"
                 : "another run " + who + " is " + what) +
         "; waiting for it to end\n";
}
const std::string foldersaid = "compiling in this folder";

// A terminal whose input the test types: a control file read from it blocks between lines, as
// a run reading a device may, and a stop signal must end that read.
class terminal {
 public:
  terminal() : fd_(posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC)) {
    if (fd_ < 0 || grantpt(fd_) != 0 || unlockpt(fd_) != 0) return;
    name_ = ptsname(fd_);
    int slave = open(name_.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
    termios t{};
    if (slave < 0 || tcgetattr(slave, &t) != 0) return;
    t.c_lflag &= ~static_cast<tcflag_t>(ECHO | ISIG | IEXTEN);  // lines as they are typed
    t.c_iflag &= ~static_cast<tcflag_t>(IXON | ICRNL);
    tcsetattr(slave, TCSANOW, &t);
    close(slave);
  }
  ~terminal() {
    if (fd_ >= 0) close(fd_);
  }
  terminal(const terminal&) = delete;
  terminal& operator=(const terminal&) = delete;
  // The terminal's device, empty where none could be had.
  const std::string& name() const { return name_; }
  void type(const std::string& s) {
    for (std::size_t at = 0; at < s.size();) {
      ssize_t n = write(fd_, s.data() + at, s.size() - at);
      ASSERT_GT(n, 0);
      at += static_cast<std::size_t>(n);
    }
  }

 private:
  int fd_;
  std::string name_;
};
#endif

// A stop signal while a large catalog is read from a terminal, the run waiting for its next line
// with records written: the read ends, the file is cut back to whole records, the report keeps
// what it said, and the run ends by the signal itself; no later pass runs.
TEST_F(faults, astopsignalleaveswholerecords) {
#ifdef _WIN32
  GTEST_SKIP() << "needs signals and a terminal";
#else
  for (int sig : {SIGINT, SIGTERM, SIGHUP}) {
    fs::remove_all(dir());
    fs::create_directories(dir());
    put(examples());
    fs::remove(dir() / "CATALOG.CTL");
    terminal tty;
    if (tty.name().empty()) GTEST_SKIP() << "no terminal to be had";
    fs::create_symlink(tty.name(), dir() / "CATALOG.CTL");
    pid_t a = startvcompile(dir(), vcompile, "a");
    tty.type(catalog(2000));
    await([&] {
      return fs::exists(dir() / "VARNOOK.CAT") && fs::file_size(dir() / "VARNOOK.CAT") > 0;
    });
    ASSERT_EQ(kill(a, sig), 0);
    EXPECT_EQ(ended(a), -sig) << "ended by the signal " << sig;
    auto size = fs::file_size(dir() / "VARNOOK.CAT");
    EXPECT_EQ(size % 458, 0u) << sig;
    EXPECT_GT(size, 0u);
    EXPECT_LE(size, 2000u * 458);
    EXPECT_FALSE(fs::exists(dir() / "VARNOOK.PAY")) << "no later pass runs";
    EXPECT_EQ(slurp(dir() / "a.out"), banner + "| Compiling CATALOG.CTL\n") << "the report kept";
    EXPECT_EQ(slurp(dir() / "a.err"), "") << sig;
  }
#endif
}

// A run stopped while it waits for the folder's lock ends at once by the signal, touching
// nothing; one started with a signal ignored (nohup) keeps it ignored, and compiles.
TEST_F(faults, astopwhilewaitingforthelocktouchesnothing) {
#ifdef _WIN32
  GTEST_SKIP() << "needs signals";
#else
  put(examples());
  outcome before = run();
  ASSERT_EQ(before.status, 0);
  for (int sig : {SIGINT, SIGTERM, SIGHUP}) {
    held lock(dir());
    pid_t a = startvcompile(dir(), vcompile, "a");
    EXPECT_EQ(awaited(dir() / "a.err"), waitingfor(foldersaid));
    ASSERT_EQ(kill(a, sig), 0);
    EXPECT_EQ(ended(a), -sig);
    lock.release();
    EXPECT_EQ(slurp(dir() / "a.out"), "");
    for (const auto& [name, size] : outs)
      EXPECT_TRUE(slurp(dir() / name) == before.left[name]) << name << " after " << sig;
    fs::remove(dir() / "a.out");
    fs::remove(dir() / "a.err");
  }
  held lock(dir());
  pid_t a = startvcompile(dir(), vcompile, "a", "trap '' HUP; ");
  EXPECT_EQ(awaited(dir() / "a.err"), waitingfor(foldersaid));
  ASSERT_EQ(kill(a, SIGHUP), 0);
  lock.release();
  EXPECT_EQ(ended(a), 0) << "the hang-up stays ignored";
  EXPECT_EQ(slurp(dir() / "a.out"), before.out);
#endif
}

// A run started while the folder's lock is held (by a run, or a reader) waits, saying so once
// with the holder's process where the system tells it, then compiles the files as they are
// when it starts.
TEST_F(faults, asecondrunwaitsandleavesitsownfiles) {
#ifdef _WIN32
  GTEST_SKIP() << "needs flock";
#else
  put(examples());
  put({{"CATALOG.CTL", catalog(500, "Second")}});
  outcome alone = run();
  ASSERT_EQ(alone.status, 0);
  fs::remove_all(dir());
  fs::create_directories(dir());
  put(examples());
  held lock(dir(), LOCK_SH);
  pid_t b = startvcompile(dir(), vcompile, "b");
  EXPECT_EQ(awaited(dir() / "b.err"), waitingfor(foldersaid, true));
  put({{"new.ctl", catalog(500, "Second")}});
  fs::rename(dir() / "new.ctl", dir() / "CATALOG.CTL");
  lock.release();
  EXPECT_EQ(ended(b), 0);
  EXPECT_EQ(slurp(dir() / "b.out"), alone.out);
  EXPECT_EQ(slurp(dir() / "b.err"), waitingfor(foldersaid, true)) << "said once";
  for (const auto& [name, size] : outs)
    EXPECT_TRUE(slurp(dir() / name) == alone.left[name]) << name;
#endif
}

// A reader that takes the folder's lock shared, as the shop program may, sees each compiled
// file as it was before a compile or as it is after, never part of one.
TEST_F(faults, areaderholdingthefolderslockseeswholefiles) {
#ifdef _WIN32
  GTEST_SKIP() << "needs flock";
#else
  put(examples());
  put({{"CATALOG.CTL", catalog(20000)}});
  outcome after = run();
  ASSERT_EQ(after.status, 0);
  const auto whole = fs::file_size(dir() / "VARNOOK.CAT");
  put({{"VARNOOK.CAT", std::string(458 * 3, 'o')}});
  pid_t a = startvcompile(dir(), vcompile, "a");
  int looks = 0;
  for (bool running = true; running; ++looks) {
    running = waitpid(a, nullptr, WNOHANG) == 0;
    held lock(dir(), LOCK_SH);
    const auto size = fs::file_size(dir() / "VARNOOK.CAT");
    EXPECT_TRUE(size == 458 * 3 || size == whole) << size << " bytes, look " << looks;
    lock.release();
    std::this_thread::sleep_for(std::chrono::milliseconds(3));
  }
  EXPECT_EQ(slurp(dir() / "a.out"), after.out);
  EXPECT_EQ(fs::file_size(dir() / "VARNOOK.CAT"), whole);
#endif
}

// Two folders that share VARNOOK.CAT by a hard link: a run in one waits while the file is locked
// by a run in the other, saying so, then writes it whole.
TEST_F(faults, asharedoutputiswrittenbyonerunatatime) {
#ifdef _WIN32
  GTEST_SKIP() << "needs flock";
#else
  put(examples());
  outcome alone = run();
  ASSERT_EQ(alone.status, 0);
  fs::path other = root_ / "other";
  fs::create_directories(other);
  fs::create_hard_link(dir() / "VARNOOK.CAT", other / "VARNOOK.CAT");
  put({{"CATALOG.CTL", catalog(10)}});
  held lock(other / "VARNOOK.CAT");
  pid_t a = startvcompile(dir(), vcompile, "a");
  EXPECT_EQ(awaited(dir() / "a.err"), waitingfor("writing VARNOOK.CAT"));
  EXPECT_EQ(fs::file_size(other / "VARNOOK.CAT"), alone.left["VARNOOK.CAT"].size())
      << "untouched while the other holds it";
  lock.release();
  EXPECT_EQ(ended(a), 0);
  EXPECT_EQ(fs::file_size(other / "VARNOOK.CAT"), 10u * 458);
#endif
}

// Control files renamed away and back again beside the runs, their outputs second names of
// them: every run either compiles or refuses, and no control file loses a byte.
TEST_F(faults, renamesbesidetherunslosenocontrolfile) {
#ifdef _WIN32
  GTEST_SKIP() << "Windows renames no file that a run holds open";
#else
  const files ctlfiles = examples();
  for (bool hard : {true, false}) {
    fs::remove_all(dir());
    fs::create_directories(dir());
    put(ctlfiles);
    for (const auto& [out, ctl] :
         {std::pair{"VARNOOK.CAT", "CATALOG.CTL"}, {"VARNOOK.PAY", "PAYMETH.CTL"}}) {
      if (hard)
        fs::create_hard_link(dir() / ctl, dir() / out);
      else
        fs::create_symlink(ctl, dir() / out);
    }
    std::atomic<bool> done = false;
    std::thread mover([&] {
      while (!done)
        for (const char* ctl : {"CATALOG.CTL", "PAYMETH.CTL"}) {
          std::rename((dir() / ctl).c_str(), (dir() / "away").c_str());
          std::rename((dir() / "away").c_str(), (dir() / ctl).c_str());
        }
    });
    for (int i = 0; i < 200; ++i) {
      const int status = runin(dir(), vcompile + " >/dev/null 2>&1");
      EXPECT_EQ(status, 1) << "run " << i << " with " << (hard ? "hard" : "symbolic") << " links";
    }
    done = true;
    mover.join();
    for (const std::string& c : ctls) EXPECT_EQ(slurp(dir() / c), ctlfiles.at(c)) << c;
    EXPECT_FALSE(fs::exists(dir() / "away"));
  }
#endif
}

}  // namespace
}  // namespace varnook
