// Runs a built program in a directory, as an operator would from a shell, and collects its
// exit status and what it printed.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#ifndef _WIN32
#include <sys/wait.h>
#endif

namespace varnook {

inline std::string slurp(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// Text as a program's standard output gives it: the platform ends each line its own way.
inline std::string console(std::string s) {
#ifdef _WIN32
  for (std::size_t i = 0; (i = s.find('\n', i)) != std::string::npos; i += 2) s.insert(i, "\r");
#endif
  return s;
}

// A built program's path, usable from any directory (a drive-relative path on Windows).
inline std::string program(const char* built) {
  return std::filesystem::absolute(built).make_preferred().string();
}

// Runs the shell command cmd, redirections included, in dir: returns its exit status, or -1 if
// it did not exit.
inline int runin(const std::filesystem::path& dir, const std::string& cmd) {
#ifdef _WIN32
  const std::string cd = "cd /d \"";  // cmd.exe changes drive only when told to
#else
  const std::string cd = "cd \"";
#endif
  int raw = std::system((cd + dir.string() + "\" && " + cmd).c_str());
#ifdef _WIN32
  return raw;
#else
  return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
#endif
}

}  // namespace varnook
