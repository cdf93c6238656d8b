// Sleeping on a word, on every hosted platform: Linux's futex, and elsewhere one lock and one
// condition for all words. The standard library's wait is no use: it spins and gives up turns
// first, and libstdc++ without a futex (Windows) can lose a wake-up.
#include <atomic>
#include <cstdint>

#include "platform/platform.h"

#if defined(__linux__)
#include <linux/futex.h>
#include <sys/syscall.h>
#include <unistd.h>
#else
#include <condition_variable>
#include <mutex>
#endif

namespace varnook::platform {

#if defined(__linux__)
static_assert(sizeof(std::atomic<std::uint32_t>) == sizeof(std::uint32_t));

void sleepon(const std::atomic<std::uint32_t>& word, std::uint32_t old) {
  syscall(SYS_futex, &word, FUTEX_WAIT_PRIVATE, old, nullptr, nullptr, 0);
}

void wakeone(std::atomic<std::uint32_t>& word) {
  syscall(SYS_futex, &word, FUTEX_WAKE_PRIVATE, 1, nullptr, nullptr, 0);
}
#else
namespace {

std::mutex lock;
std::condition_variable woken;

}  // namespace

void sleepon(const std::atomic<std::uint32_t>& word, std::uint32_t old) {
  std::unique_lock held(lock);
  if (word.load() == old) woken.wait(held);
}

// Every sleeper wakes, whatever its word, and looks at it again. The lock, taken once the word
// has changed, keeps the wake from falling between a sleeper's look and its sleep.
void wakeone(std::atomic<std::uint32_t>&) {
  { std::lock_guard held(lock); }
  woken.notify_all();
}
#endif

}  // namespace varnook::platform
