// Runs the built vcompile in a fresh directory and collects its report, its exit status, its
// peak memory and every file it leaves there.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include "tests/support/examples.h"
#include "tests/support/run.h"
#include "tests/support/tempdir.h"

namespace varnook {

namespace fs = std::filesystem;
using files = std::map<std::string, std::string>;

inline const std::string banner = "\nVarnook Compiler v1.0\n\n";

// The report lines of a pass that compiled n records.
inline std::string counted(std::uint64_t n, const std::string& ctl) {
  return "| Compiling " + ctl + "\n| " + std::to_string(n) + " records successfully compiled in " +
         ctl + "\n";
}

struct outcome {
  int status;
  std::string out;
  files left;   // every file in the directory afterwards, by name; big ones by size
  long peakkb;  // peak resident memory of the vcompile process, or -1 where not measured
};

class e2e : public testing::Test {
 protected:
  void SetUp() override {
    root_ = freshdir("e2e");
    fs::create_directories(dir());
  }
  void TearDown() override { fs::remove_all(root_); }

  fs::path dir() const { return root_ / "work"; }
  void put(const files& fs_) {
    for (const auto& [name, bytes] : fs_) std::ofstream(dir() / name, std::ios::binary) << bytes;
  }
  // Runs vcompile in dir() with args, its standard output going to a file unless redirect
  // (shell redirections of its standard streams) says otherwise.
  outcome run(const std::string& args = "", std::string redirect = "") {
    fs::path out = root_ / "stdout";
    if (redirect.empty()) redirect = ">\"" + out.string() + "\"";
    const std::string cmd = vcompile + " " + args + " " + redirect;
#ifdef PEAKRUN
    const peaked p = runpeak(dir(), cmd, root_ / "peak");
#else
    const peaked p{runin(dir(), cmd), -1};
#endif
    outcome o{p.status, slurp(out), {}, p.kb};
    for (const auto& e : fs::directory_iterator(dir())) {
      std::string& left = o.left[e.path().filename().string()];
      if (e.is_symlink())
        left = "<link>";
      else if (e.is_directory())
        left = "<dir>";
      else if (e.is_fifo())
        left = "<pipe>";
      else if (e.file_size() > bigfile)
        left = "<" + std::to_string(e.file_size()) + " bytes>";
      else
        left = slurp(e.path());
    }
    return o;
  }
  static constexpr std::uintmax_t bigfile = 1 << 24;
  fs::path root_;
  // The command that runs vcompile, as the shell reads it: the built one, or one that sets limits.
  std::string vcompile = "\"" + program(VCOMPILE) + "\"";
};

}  // namespace varnook
