// Linux, macOS and the BSDs.
#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#if defined(__linux__)
#include <sched.h>
#include <sys/sysmacros.h>
#endif

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <thread>

#include "platform/platform.h"
#include "platform/stops.h"

namespace varnook::platform {

namespace {

// Tells waiting which process holds a lock taken with flock on the file open at fd, and whether
// shared, as Linux's /proc/locks tells it; a process of 0 where it does not.
void tellholder(int fd, onwait waiting) {
  long pid = 0;
  bool shared = false;
#if defined(__linux__)
  struct stat st {};
  std::FILE* f = fstat(fd, &st) == 0 ? std::fopen("/proc/locks", "re") : nullptr;
  // "1: FLOCK  ADVISORY  WRITE 1234 08:01:5678 0 EOF"; a waiter's line has "->" before FLOCK.
  char line[256];
  while (f && pid == 0 && std::fgets(line, sizeof line, f)) {
    char type[8], how[8];
    long p = 0;
    unsigned maj = 0, min = 0;
    unsigned long long ino = 0;
    if (std::sscanf(line, "%*d: %7s %*s %7s %ld %x:%x:%llu", type, how, &p, &maj, &min, &ino) ==
            6 &&
        std::strcmp(type, "FLOCK") == 0 && maj == major(st.st_dev) && min == minor(st.st_dev) &&
        ino == st.st_ino && p > 0) {
      pid = p;
      shared = std::strcmp(how, "READ") == 0;
    }
  }
  if (f) std::fclose(f);
#else
  static_cast<void>(fd);
#endif
  waiting(pid, shared);
}

// Takes the lock how (LOCK_EX or LOCK_SH) on fd, looking again every 20 ms while another process
// holds it, so that a stop signal ends the wait however it falls.
lockgot lock(int fd, int how, onwait waiting) {
  if (stopsignal()) return lockgot::stopped;
  if (flock(fd, how | LOCK_NB) == 0) return lockgot::held;
  if (errno != EWOULDBLOCK) return lockgot::failed;
  tellholder(fd, waiting);
  for (;;) {
    poll(nullptr, 0, 20);  // 20 ms, cut short by a signal
    if (stopsignal()) return lockgot::stopped;
    if (flock(fd, how | LOCK_NB) == 0) return lockgot::held;
    if (errno != EWOULDBLOCK && errno != EINTR) return lockgot::failed;
  }
}

}  // namespace

lockgot lockfolder(onwait waiting) {
  int fd = open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);  // held open, and locked, to the end
  if (fd < 0) return lockgot::failed;
  lockgot got = lock(fd, LOCK_EX, waiting);
  if (got != lockgot::held) {
    const int err = errno;
    close(fd);
    errno = err;
  }
  return got;
}

lockgot lockfile(std::FILE* f, onwait waiting) { return lock(fileno(f), LOCK_EX, waiting); }

namespace {

// The new file that a stop signal removes, and whether there is one: set before it is armed.
char doomed[4096];
std::atomic<bool> armed = false;
std::atomic<bool> catching = false;  // catchstops was called

extern "C" void onstopremove(int sig) {
  if (armed) unlink(doomed);
  std::raise(sig);  // the handler was reset to the default as it was called
}

}  // namespace

void removeonstop(const char* name) {
  armed = false;
  const std::size_t n = name ? std::strlen(name) : sizeof doomed;
  if (n >= sizeof doomed) return;  // none, or too long a name, which is then left
  std::memcpy(doomed, name, n + 1);
  armed = true;
  if (catching) return;
  for (int sig : {SIGINT, SIGTERM, SIGHUP}) {
    struct sigaction old {
    }, act{};
    if (sigaction(sig, nullptr, &old) != 0 || old.sa_handler != SIG_DFL) continue;
    act.sa_handler = onstopremove;
    sigemptyset(&act.sa_mask);
    act.sa_flags = SA_RESETHAND | SA_NODEFER | SA_RESTART;
    sigaction(sig, &act, nullptr);
  }
}

void catchstops() {
  catching = true;
  // Past a limit on file sizes a write then fails as on a full disk, and is reported so.
  std::signal(SIGXFSZ, SIG_IGN);
  for (int sig : {SIGINT, SIGTERM, SIGHUP}) {
    struct sigaction old {
    }, act{};
    if (sigaction(sig, nullptr, &old) != 0 || old.sa_handler == SIG_IGN) continue;
    act.sa_handler = onstop;
    sigemptyset(&act.sa_mask);
    act.sa_flags = 0;  // no restart: a call that blocks ends, and the run stops
    sigaction(sig, &act, nullptr);
  }
}

void endby(int sig) {
  std::signal(sig, SIG_DFL);
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, sig);
  pthread_sigmask(SIG_UNBLOCK, &set, nullptr);
  std::raise(sig);
  _exit(128 + sig);  // only if the signal could not end the process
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

struct thread {
  pthread_t id;
  void (*run)(void*);
  void* arg;
};

thread* startthread(void (*run)(void*), void* arg) {
  auto* t = new (std::nothrow) thread{{}, run, arg};
  if (!t) return nullptr;
  // The new thread starts with the mask of this one: the stop signals held off.
  sigset_t stops, old;
  sigemptyset(&stops);
  for (int sig : {SIGINT, SIGTERM, SIGHUP}) sigaddset(&stops, sig);
  pthread_sigmask(SIG_BLOCK, &stops, &old);
  const int err = pthread_create(
      &t->id, nullptr,
      [](void* p) -> void* {
        auto* self = static_cast<thread*>(p);
        self->run(self->arg);
        return nullptr;
      },
      t);
  pthread_sigmask(SIG_SETMASK, &old, nullptr);
  if (err == 0) return t;
  delete t;
  return nullptr;  // at the system's process limit
}

void jointhread(thread* t) {
  pthread_join(t->id, nullptr);
  delete t;
}

bool binaryout() { return true; }

}  // namespace varnook::platform
