// Files through POSIX's calls: Linux, macOS, the BSDs, and WebAssembly, whose files in memory
// answer the same calls: the run's output files, new files written beside their targets, and
// text for standard output and error, which takes UTF-8 as it is.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include "platform/platform.h"

namespace varnook::platform {

namespace {

fileid idof(const struct stat& st) {
  return {static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino)};
}

// The file open at fd as a stream of mode, once it is known to be a file whose reading or writing
// ends: a folder, a pipe or a socket is refused, and fd closed. Opened without waiting (a pipe
// with no other end would block the open itself), it then blocks as any file does.
std::FILE* stream(int fd, const char* mode) {
  if (fd < 0) return nullptr;
  struct stat st {};
  int err = fstat(fd, &st) != 0                            ? errno
            : S_ISDIR(st.st_mode)                          ? EISDIR
            : S_ISFIFO(st.st_mode) || S_ISSOCK(st.st_mode) ? EINVAL
                                                           : 0;
  if (err == 0) {
    const int fl = fcntl(fd, F_GETFL);
    if (fl >= 0 && fcntl(fd, F_SETFL, fl & ~O_NONBLOCK) == 0) {
      if (std::FILE* f = fdopen(fd, mode)) return f;
    }
    err = errno;
  }
  close(fd);
  errno = err;
  return nullptr;
}

}  // namespace

bool idof(std::FILE* f, fileid& id) {
  struct stat st {};
  if (fstat(fileno(f), &st) != 0) return false;
  id = idof(st);
  return true;
}

named idof(const std::string& name, fileid& id) {
  struct stat st {};
  if (stat(name.c_str(), &st) != 0) return errno == ENOENT ? named::no : named::unknown;
  id = idof(st);
  return named::yes;
}

std::FILE* openin(const std::string& name) {
  return stream(open(name.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC), "rb");
}

std::FILE* openout(const std::string& name) {
  return stream(open(name.c_str(), O_WRONLY | O_CREAT | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0666),
                "wb");
}

std::ptrdiff_t readsome(std::FILE* f, char* buf, std::size_t n) { return read(fileno(f), buf, n); }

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

bool stateof(const std::string& name, filestate& st) {
  struct stat now {};
  st = {};
  if (stat(name.c_str(), &now) != 0) return errno == ENOENT;
  st.exists = true;
  st.id = idof(now);
  st.size = static_cast<std::uint64_t>(now.st_size);
  st.changed = static_cast<std::int64_t>(now.st_mtim.tv_sec) * 1'000'000'000 + now.st_mtim.tv_nsec;
  st.mode = now.st_mode & 07777;
  st.links = static_cast<unsigned>(now.st_nlink);
  st.owner = static_cast<long>(now.st_uid);
  st.group = static_cast<long>(now.st_gid);
  return true;
}

bool dress(const std::string& name, const filestate& was) {
  if (!was.exists) return true;
  struct stat now {};
  if (stat(name.c_str(), &now) != 0) return false;
  // The owner first: a change of owner may clear the set-user bits that the mode then sets.
  if ((static_cast<long>(now.st_uid) != was.owner || static_cast<long>(now.st_gid) != was.group) &&
      chown(name.c_str(), static_cast<uid_t>(was.owner), static_cast<gid_t>(was.group)) != 0)
    return false;
  return chmod(name.c_str(), static_cast<mode_t>(was.mode)) == 0;
}

bool replace(const std::string& from, const std::string& to) {
  return std::rename(from.c_str(), to.c_str()) == 0;
}

std::string resolved(const std::string& target) {
  std::string at = target;
  for (int hops = 0; hops < 40; ++hops) {  // as many as the system follows
    struct stat st {};
    if (lstat(at.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return at;
    std::string to(static_cast<std::size_t>(st.st_size > 0 ? st.st_size : 4096) + 1, '\0');
    const ssize_t n = readlink(at.c_str(), to.data(), to.size());
    if (n <= 0 || static_cast<std::size_t>(n) >= to.size()) return at;
    to.resize(static_cast<std::size_t>(n));
    const std::size_t slash = at.rfind('/');
    if (to.front() == '/' || slash == std::string::npos) {
      at = to;
    } else {
      at.resize(slash + 1);
      at += to;
    }
  }
  return at;
}

bool notondisk(const std::string& target) {
  struct stat st {};
  return stat(target.c_str(), &st) == 0 && !S_ISREG(st.st_mode);
}

}  // namespace varnook::platform
