// Files through POSIX's calls: Linux, macOS, the BSDs, and WebAssembly, whose files in memory
// answer the same calls: the run's output files, new files written beside their targets, and
// text for standard output and error, which takes UTF-8 as it is.
#include <fcntl.h>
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

std::int64_t links(std::FILE* f) {
  struct stat st;
  return fstat(fileno(f), &st) == 0 ? static_cast<std::int64_t>(st.st_nlink) : -1;
}

bool truncate(std::FILE* f, std::uint64_t size) {
  return std::fflush(f) == 0 && ftruncate(fileno(f), static_cast<off_t>(size)) == 0 &&
         std::fseek(f, 0, SEEK_END) == 0;
}

bool tell(std::FILE* f, std::string_view s) {
  return std::fwrite(s.data(), 1, s.size(), f) == s.size();
}

std::FILE* createbeside(const std::string& target, std::string& name, bool) {
  std::string temp = target + ".new-XXXXXX";
  const int fd = mkstemp(temp.data());
  if (fd < 0) return nullptr;
  // mkstemp gives only the owner access; a new file gets what the umask allows, as any other.
  const mode_t mask = umask(0);
  umask(mask);
  std::FILE* f = fchmod(fd, 0666 & ~mask) == 0 ? fdopen(fd, "wb") : nullptr;
  if (!f) {
    const int err = errno;
    close(fd);
    unlink(temp.c_str());
    errno = err;
    return nullptr;
  }
  name = temp;
  return f;
}

bool syncout(std::FILE* f) { return fsync(fileno(f)) == 0; }

bool replace(const std::string& from, const std::string& to) {
  struct stat st {};
  if (stat(to.c_str(), &st) == 0 && chmod(from.c_str(), st.st_mode & 07777) != 0) return false;
  return std::rename(from.c_str(), to.c_str()) == 0;
}

std::string resolved(const std::string& target) {
  struct stat st {};
  if (lstat(target.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return target;
  char* path = realpath(target.c_str(), nullptr);
  if (!path) return target;  // a link to nothing: replaced itself
  std::string r = path;
  std::free(path);  // realpath's own allocation
  return r;
}

bool special(const std::string& target) {
  struct stat st {};
  return stat(target.c_str(), &st) == 0 && !S_ISREG(st.st_mode);
}

}  // namespace varnook::platform
