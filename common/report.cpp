#include "common/report.h"

#include <cstdio>
#include <string>

namespace varnook {

void say(std::string_view s) { std::fwrite(s.data(), 1, s.size(), stdout); }

void complain(std::string_view program, std::string_view what) {
  std::string line = std::string(program) + ": " + std::string(what) + "\n";
  std::fwrite(line.data(), 1, line.size(), stderr);
}

void usage(std::string_view program, std::string_view what) {
  complain(program, std::string(what) + " (" + std::string(program) + " --help tells more)");
}

std::string count(std::uint64_t n, std::string_view what) {
  return std::to_string(n) + " " + std::string(what) + (n == 1 ? "" : "s");
}

bool stdoutok() { return std::fflush(stdout) == 0 && !std::ferror(stdout); }

}  // namespace varnook
