// WebAssembly in a browser page (varnook.html): files in memory, one program at a time, no
// thread, no signal and no other process that could share the folder.
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "platform/platform.h"

namespace varnook::platform {

same isfile(std::FILE* f, const std::string& name) {
  struct stat a, b;
  if (fstat(fileno(f), &a) != 0) return same::unknown;
  if (stat(name.c_str(), &b) != 0) return errno == ENOENT ? same::no : same::unknown;
  return a.st_ino == b.st_ino ? same::yes : same::no;
}

// "ab" creates the file when there is none and keeps what it holds; every write of the record
// writer goes to its end, which is where the driver writes once the file is cut to nothing.
std::FILE* openout(const std::string& name) { return std::fopen(name.c_str(), "ab"); }

std::int64_t filesize(std::FILE* f) {
  struct stat st;
  return fstat(fileno(f), &st) == 0 ? static_cast<std::int64_t>(st.st_size) : -1;
}

bool truncate(std::FILE* f, std::uint64_t size) {
  return std::fflush(f) == 0 && ftruncate(fileno(f), static_cast<off_t>(size)) == 0 &&
         std::fseek(f, 0, SEEK_END) == 0;
}

// The page runs one program at a time, each in a folder of its own.
bool lockfolder(const std::function<void()>&) { return false; }

void catchstops() {}

int stopsignal() { return 0; }

void endby(int sig) { std::_Exit(128 + sig); }

bool writeout(std::FILE*, std::uint64_t, std::uint64_t) { return true; }

unsigned cpus() { return 1; }

// Built without threads: none can start, and a refusal could not be caught (exceptions are off),
// so none is ever asked of the system. The record writer writes every block in line.
bool startthread(std::thread&, std::function<void()>) { return false; }

bool binaryout() { return true; }

}  // namespace varnook::platform
