// Linux, macOS and the BSDs.
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#if defined(__linux__)
#include <sched.h>
#endif

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdlib>

#include "platform/platform.h"

namespace varnook::platform {

bool lockfolder(const std::function<void()>& waiting) {
  int fd = open(".", O_RDONLY | O_CLOEXEC);  // held open, and locked, until the process ends
  if (fd < 0) return false;
  if (flock(fd, LOCK_EX | LOCK_NB) == 0) return true;
  if (errno != EWOULDBLOCK) return close(fd), false;
  waiting();
  while (flock(fd, LOCK_EX) != 0)
    if (errno != EINTR) return close(fd), false;
  return true;
}

namespace {

// Read on the writing thread too: an atomic that needs no lock, as a signal handler may use.
std::atomic<int> caught = 0;
static_assert(std::atomic<int>::is_always_lock_free);

extern "C" void onstop(int sig) { caught = sig; }

}  // namespace

void catchstops() {
  // Past a limit on file sizes a write then fails as on a full disk, and is reported so.
  std::signal(SIGXFSZ, SIG_IGN);
  for (int sig : {SIGINT, SIGTERM, SIGHUP}) {
    struct sigaction old, act{};
    if (sigaction(sig, nullptr, &old) != 0 || old.sa_handler == SIG_IGN) continue;
    act.sa_handler = onstop;
    sigemptyset(&act.sa_mask);
    act.sa_flags = SA_RESTART;  // a write in progress goes on to its end
    sigaction(sig, &act, nullptr);
  }
}

int stopsignal() { return caught; }

void endby(int sig) {
  std::signal(sig, SIG_DFL);
  std::raise(sig);
  _exit(128 + sig);  // where the signal is blocked
}

bool writeout(std::FILE* f, std::uint64_t at, std::uint64_t n) {
#if defined(__linux__)
  if (sync_file_range(fileno(f), static_cast<off64_t>(at), static_cast<off64_t>(n),
                      SYNC_FILE_RANGE_WRITE) != 0)
    return errno != EIO && errno != ENOSPC;
#else
  static_cast<void>(f), static_cast<void>(at), static_cast<void>(n);
#endif
  return true;
}

// Linux tells which processors the process is bound to (taskset, a container's cpuset); elsewhere
// the count of the machine's processors has to do.
unsigned cpus() {
#if defined(__linux__)
  cpu_set_t set;
  if (sched_getaffinity(0, sizeof set, &set) == 0) return static_cast<unsigned>(CPU_COUNT(&set));
#endif
  return std::thread::hardware_concurrency();
}

bool binaryout() { return true; }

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
