// Runs of the built vcompile that things go wrong for: failing system calls, two runs at once,
// a write cut short, a stop signal. Whatever happens, the control files stay as they were and
// every compiled file holds whole records only.
#include <gtest/gtest.h>

#ifndef _WIN32
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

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
#ifndef _WIN32
  // A fresh dir() with the examples, CATALOG.CTL a named pipe: a run reads the catalog as the
  // test writes it.
  void pipedcatalog() {
    fs::remove_all(dir());
    fs::create_directories(dir());
    put(examples());
    fs::remove(dir() / "CATALOG.CTL");
    ASSERT_EQ(mkfifo((dir() / "CATALOG.CTL").c_str(), 0644), 0);
  }
#endif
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

// Each system call a run makes fails in turn, on the examples as they are, with old compiled
// files in place, and with VARNOOK.CAT a second name of CATALOG.CTL: every run ends with the
// control files as they were and whole records only, and either as the run without faults
// ends or with status 1 (127 where the program could not even be loaded).
TEST_F(faults, everyfailingcallkeepsthecontrolfilesandwholerecords) {
#ifndef STRACED
  GTEST_SKIP() << "needs strace, and a build with no checker of its own in the process";
#else
  const std::string strace = "/usr/bin/strace";
  if (!fs::exists(strace)) GTEST_SKIP() << "needs " << strace;
  const files ctlfiles = examples();
  for (int scene = 0; scene < 3; ++scene) {
    auto setup = [&] {
      fs::remove_all(dir());
      fs::create_directories(dir());
      put(ctlfiles);
      if (scene == 1)
        put({{"VARNOOK.CAT", std::string(458 * 40, 'o')},
             {"VARNOOK.SHP", std::string(67 * 5, 'o')}});
      if (scene == 2) fs::create_hard_link(dir() / "CATALOG.CTL", dir() / "VARNOOK.CAT");
    };
    setup();
    outcome clean = run();
    for (const char* sys :
         {"openat", "newfstatat", "getdents64", "read", "write", "close", "ftruncate", "flock"}) {
      setup();
      int n = calls(strace, dir(), vcompile, sys, root_);
      for (int when = 1; when <= n; ++when) {
        setup();
        const std::string what = std::string(sys) + " call " + std::to_string(when) +
                                 " failing in scene " + std::to_string(scene);
        const std::string plain = vcompile;
        vcompile = strace + " -f -o /dev/null -e trace=" + sys + " -e inject=" + sys +
                   ":error=EIO:when=" + std::to_string(when) + " " + plain;
        outcome o = run();
        vcompile = plain;
        for (const std::string& c : ctls) EXPECT_EQ(o.left[c], ctlfiles.at(c)) << what;
        if (scene != 2) expectwhole(what);  // there VARNOOK.CAT is the catalog itself
        if (o.status == 0) {
          EXPECT_EQ(o.out, clean.out) << what;
          EXPECT_TRUE(o.left == clean.left) << what;
        } else if (o.status == 1) {
          // The report says what failed, unless it was the report that could not be written.
          bool said = o.out.find("Error! ") != std::string::npos ||
                      o.out.find("ERROR! ") != std::string::npos;
          EXPECT_TRUE(said || std::string(sys) == "write" || std::string(sys) == "close")
              << what << ":\n"
              << o.out;
        } else {
          EXPECT_EQ(o.status, 127) << what;
          EXPECT_EQ(o.out, "") << what;
        }
      }
    }
  }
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
// the test has them: returns its process.
pid_t startvcompile(const fs::path& dir, const std::string& vcompile, const std::string& tag) {
  std::string cmd =
      "cd \"" + dir.string() + "\" && exec " + vcompile + " >" + tag + ".out 2>" + tag + ".err";
  const char* argv[] = {"/bin/sh", "-c", cmd.c_str(), nullptr};
  pid_t pid = -1;
  EXPECT_EQ(posix_spawn(&pid, "/bin/sh", nullptr, nullptr, const_cast<char**>(argv), environ), 0);
  return pid;
}

// How a process ended: its exit status, or 128 and the signal that ended it.
int ended(pid_t pid) {
  int st = 0;
  EXPECT_EQ(waitpid(pid, &st, 0), pid);
  return WIFSIGNALED(st) ? 128 + WTERMSIG(st) : WEXITSTATUS(st);
}

// The writing end of a named pipe, kept from the processes the test starts, so that the reader
// meets the end when the test closes it.
class pipeout {
 public:
  explicit pipeout(const fs::path& p) : fd_(open(p.c_str(), O_WRONLY | O_CLOEXEC)) {
    std::signal(SIGPIPE, SIG_IGN);  // a reader that stops early is no fault of the test's
  }
  ~pipeout() { close(); }
  pipeout(const pipeout&) = delete;
  pipeout& operator=(const pipeout&) = delete;
  // Writes s, or as much of it as the reader takes when it may stop reading (not whole).
  void put(const std::string& s, bool whole = true) {
    for (std::size_t at = 0; at < s.size();) {
      ssize_t n = write(fd_, s.data() + at, s.size() - at);
      if (n <= 0 && !whole) return;
      ASSERT_GT(n, 0);
      at += static_cast<std::size_t>(n);
    }
  }
  void close() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
  }

 private:
  int fd_;
};

// What a file holds once it exists, waiting for it.
std::string awaited(const fs::path& p) {
  await([&] { return fs::exists(p) && !slurp(p).empty(); });
  return slurp(p);
}
#endif

// A stop signal in the middle of a large catalog: the run writes no more, cuts its file back to
// whole records and ends by the signal; the control files are untouched.
TEST_F(faults, astopsignalleaveswholerecords) {
#ifdef _WIN32
  GTEST_SKIP() << "needs signals and a named pipe";
#else
  for (int sig : {SIGINT, SIGTERM, SIGHUP}) {
    ASSERT_NO_FATAL_FAILURE(pipedcatalog());
    pid_t a = startvcompile(dir(), vcompile, "a");
    {
      // The catalog comes through a pipe, in two halves: the run waits between them, with
      // records written, when it is stopped; it may stop reading before the second.
      pipeout pipe(dir() / "CATALOG.CTL");
      pipe.put(catalog(2000));
      await([&] {
        return fs::exists(dir() / "VARNOOK.CAT") && fs::file_size(dir() / "VARNOOK.CAT") > 0;
      });
      ASSERT_EQ(kill(a, sig), 0);
      pipe.put(catalog(2000), false);
    }
    EXPECT_EQ(ended(a), 128 + sig) << "ended by the signal " << sig;
    auto size = fs::file_size(dir() / "VARNOOK.CAT");
    EXPECT_EQ(size % 458, 0u) << sig;
    EXPECT_GT(size, 0u);
    EXPECT_LT(size, 4000u * 458) << "no more is written after the signal";
    EXPECT_FALSE(fs::exists(dir() / "VARNOOK.PAY")) << "no later pass runs";
  }
#endif
}

// A second run started in the folder while the first writes, the catalog changed between them:
// the second waits, saying so once, and leaves exactly its own files; both succeed.
TEST_F(faults, tworunsatonceleavethesecondrunsfiles) {
#ifdef _WIN32
  GTEST_SKIP() << "needs a named pipe";
#else
  // What the second run's catalog compiles to, on its own.
  put(examples());
  put({{"CATALOG.CTL", catalog(500, "Second")}});
  outcome alone = run();
  ASSERT_EQ(alone.status, 0);
  ASSERT_NO_FATAL_FAILURE(pipedcatalog());
  pid_t a = startvcompile(dir(), vcompile, "a");
  pipeout pipe(dir() / "CATALOG.CTL");
  await([&] { return fs::exists(dir() / "VARNOOK.CAT"); });  // the first run holds the lock
  put({{"new.ctl", catalog(500, "Second")}});
  fs::rename(dir() / "new.ctl", dir() / "CATALOG.CTL");  // the first run keeps reading the pipe
  pid_t b = startvcompile(dir(), vcompile, "b");
  const std::string waiting =
      "vcompile: another run is compiling in this folder; waiting for it to end\n";
  EXPECT_EQ(awaited(dir() / "b.err"), waiting);
  pipe.put(catalog(3000, "First"));
  pipe.close();
  EXPECT_EQ(ended(a), 0);
  EXPECT_EQ(ended(b), 0);
  EXPECT_EQ(slurp(dir() / "b.out"), alone.out);
  EXPECT_EQ(slurp(dir() / "b.err"), waiting) << "said once";
  for (const auto& [name, size] : outs)
    EXPECT_TRUE(slurp(dir() / name) == alone.left[name]) << name;
#endif
}

}  // namespace
}  // namespace varnook
