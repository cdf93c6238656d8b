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

// What a program's run gave: its exit status, and what it wrote to its standard output and error.
struct captured {
  int status;
  std::string out, err;
};

// Runs cmd in dir, its standard output going to stdout_to if given, else (with its standard
// error) to files in scratch that are read back and removed.
inline captured runcaptured(const std::filesystem::path& dir, const std::string& cmd,
                            const std::filesystem::path& scratch, std::string stdout_to = "") {
  std::filesystem::path out = scratch / "stdout", err = scratch / "stderr";
  if (stdout_to.empty()) stdout_to = out.string();
  int status = runin(dir, cmd + " >\"" + stdout_to + "\" 2>\"" + err.string() + "\"");
  captured c{status, slurp(out), slurp(err)};
  std::filesystem::remove(out);
  std::filesystem::remove(err);
  return c;
}

// What a run under the peak-memory runner gave: the command's exit status, and the peak resident
// memory of the program it started, in kB, or -1 when none was noted (or where there is no
// runner, as on Windows).
struct peaked {
  int status;
  long kb;
};

#ifdef PEAKRUN

// Runs cmd (a program, its arguments and any redirections) in dir as runin does, under the
// runner that notes the program's peak memory in the file note.
inline peaked runpeak(const std::filesystem::path& dir, const std::string& cmd,
                      const std::filesystem::path& note) {
  std::filesystem::remove(note);
  // Built with AddressSanitizer, a program would count the freed memory that the sanitizer
  // holds back from reuse, up to 256 MiB: a quarantine of 1 MiB leaves its own memory to be seen.
  const int status = runin(dir, "ASAN_OPTIONS=quarantine_size_mb=1 \"" + program(PEAKRUN) +
                                    "\" \"" + note.string() + "\" " + cmd);
  return {status, std::filesystem::exists(note) ? std::atol(slurp(note).c_str()) : -1};
}
#endif

}  // namespace varnook
