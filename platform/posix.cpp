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

}  // namespace varnook::platform
