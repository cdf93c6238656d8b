#include "handoff.h"

#if defined(__linux__)
#include <sched.h>
#endif

#include <system_error>
#include <utility>

std::thread (*startthread)(std::function<void()> f) = [](std::function<void()> f) {
  return std::thread(std::move(f));
};

std::size_t handoff::take() {
  if (thread_.joinable()) {
    std::unique_lock lock(m_);
    cv_.wait(lock, [this] { return done_ > taken_; });
  }
  return taken_++ % slots_;
}

void handoff::give() {
  std::size_t s = given_ % slots_;
  if (!thread_.joinable()) {
    stopped_ = stopped_ || !work_(s);
    ++given_;
    ++done_;
    return;
  }
  {
    std::lock_guard lock(m_);
    ++given_;
  }
  cv_.notify_one();  // unlocked, so that the thread wakes to a free mutex
}

// Linux tells which processors the process is bound to (taskset, a container's cpuset); elsewhere
// the count of the machine's processors has to do.
unsigned (*cpus)() = [] {
#if defined(__linux__)
  cpu_set_t set;
  if (sched_getaffinity(0, sizeof set, &set) == 0) return static_cast<unsigned>(CPU_COUNT(&set));
#endif
  return std::thread::hardware_concurrency();
};

bool handoff::spawn() {
  if (std::exchange(tried_, true)) return thread_.joinable();
  if (cpus() == 1) return false;
  try {
    thread_ = startthread([this] { run(); });
  } catch (const std::system_error&) {
    return false;  // the work goes on in line
  }
  return true;
}

bool handoff::stopped() {
  if (!thread_.joinable()) return stopped_;
  std::lock_guard lock(m_);
  return stopped_;
}

bool handoff::finish() {
  if (thread_.joinable()) {
    {
      std::lock_guard lock(m_);
      quit_ = true;
    }
    cv_.notify_one();
    thread_.join();
  }
  return !stopped_;
}

void handoff::run() {
  std::unique_lock lock(m_);
  for (;;) {
    cv_.wait(lock, [this] { return given_ > done_ || quit_; });
    if (given_ == done_) return;
    std::size_t s = done_ % slots_;
    bool stopped = stopped_;
    lock.unlock();
    bool more = !stopped && work_(s);
    lock.lock();
    stopped_ = !more;
    ++done_;
    lock.unlock();
    cv_.notify_one();
    lock.lock();
  }
}
