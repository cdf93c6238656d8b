// Linux, macOS and the BSDs.
#include <fcntl.h>

#if defined(__linux__)
#include <sched.h>
#endif

#include <cerrno>

#include "platform/platform.h"

namespace varnook::platform {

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
