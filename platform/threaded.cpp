#include "platform/threaded.h"

#include <algorithm>
#include <utility>

namespace varnook {

threaded::threaded(sink& out, std::size_t ring, threading t)
    : out_(out), ring_(std::min(ring, std::size(queue_))), t_(t) {}

bool threaded::give(const unsigned char* p, std::size_t n, bool last) {
  if (!thread_) {
    failed_ = failed_ || !write({p, n});
    ++given_, ++done_;
    if (!last && !failed_ && !std::exchange(tried_, true) && t_.cpus() != 1)
      thread_ = t_.start([](void* self) { static_cast<threaded*>(self)->run(); }, this);
    // if refused, the blocks are written in line
    return !failed_;
  }
  bool failed;
  {
    std::lock_guard lock(m_);
    queue_[given_++ % ring_] = {p, n};
    failed = failed_;
  }
  cv_.notify_one();  // unlocked, so that the thread wakes to a free mutex
  return !failed;
}

bool threaded::take() {
  if (!thread_) return ++taken_, !failed_;
  std::unique_lock lock(m_);
  cv_.wait(lock, [this] { return done_ > taken_; });
  ++taken_;
  return !failed_;
}

bool threaded::finish() {
  if (thread_) {
    {
      std::lock_guard lock(m_);
      quit_ = true;
    }
    cv_.notify_one();
    platform::jointhread(std::exchange(thread_, nullptr));
  }
  return !failed_;
}

void threaded::run() {
  std::unique_lock lock(m_);
  for (;;) {
    cv_.wait(lock, [this] { return given_ > done_ || quit_; });
    if (given_ == done_) return;
    given g = queue_[done_ % ring_];
    bool failed = failed_;
    lock.unlock();
    bool ok = !failed && write(g);  // after a failed write nothing more is written
    lock.lock();
    failed_ = !ok;
    ++done_;
    lock.unlock();
    cv_.notify_one();
    lock.lock();
  }
}

}  // namespace varnook
