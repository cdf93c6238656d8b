/*
 * Output and complaints pass through one replaceable writer, shared by the whole process, and the
 * loss of output is looked for once, at the end.
 */
#include "common/report.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace varnook {

namespace {

bool bytes(std::FILE* f, std::string_view s) {
  return std::fwrite(s.data(), 1, s.size(), f) == s.size();
}

writer through = bytes;

}  // namespace

void sayby(writer w) { through = w; }

void say(std::string_view s) { through(stdout, s); }

void complain(std::string_view program, std::string_view what) {
  through(stderr, std::string(program) + ": " + std::string(what) + "\n");
}

void usage(std::string_view program, std::string_view what) {
  complain(program, std::string(what) + " (" + std::string(program) + " --help tells more)");
}

std::string syserror(std::string_view what, int err) {
  return std::string(what) + ": " + std::strerror(err);
}

std::string count(std::uint64_t n, std::string_view what) {
  return std::to_string(n) + " " + std::string(what) + (n == 1 ? "" : "s");
}

// The flush brings out errors of text still buffered; ferror tells of earlier failed writes, whose
// results say drops.
bool stdoutok() { return std::fflush(stdout) == 0 && !std::ferror(stdout); }

}  // namespace varnook
