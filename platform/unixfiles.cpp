// The files of a run through POSIX's calls on file descriptors: Linux, macOS, the BSDs, and
// WebAssembly, whose files in memory answer the same calls.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/platform.h"

namespace varnook::platform {

same isfile(std::FILE* f, const std::string& name) {
  struct stat a, b;
  if (fstat(fileno(f), &a) != 0) return same::unknown;
  if (stat(name.c_str(), &b) != 0) return errno == ENOENT ? same::no : same::unknown;
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino ? same::yes : same::no;
}

std::FILE* openout(const std::string& name) {
  int fd = open(name.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0666);
  if (fd < 0) return nullptr;
  std::FILE* f = fdopen(fd, "wb");
  if (!f) close(fd);
  return f;
}

std::int64_t filesize(std::FILE* f) {
  struct stat st;
  return fstat(fileno(f), &st) == 0 ? static_cast<std::int64_t>(st.st_size) : -1;
}

bool truncate(std::FILE* f, std::uint64_t size) {
  return std::fflush(f) == 0 && ftruncate(fileno(f), static_cast<off_t>(size)) == 0 &&
         std::fseek(f, 0, SEEK_END) == 0;
}

}  // namespace varnook::platform
