#include "platform/workers.h"

#include <algorithm>
#include <utility>

namespace varnook {

workers::workers(std::size_t most, threading t) : t_(t) {
  unsigned cpus = t_.cpus();
  width_ =
      std::clamp<std::size_t>(cpus == 0 ? 1 : cpus, 1, std::min(most, std::size(threads_) + 1));
}

workers::~workers() {
  {
    std::lock_guard lock(m_);
    quit_ = true;
  }
  work_.notify_all();
  for (std::size_t i = 0; i < started_; ++i) platform::jointhread(threads_[i]);
}

void workers::start(job& j, std::size_t n) {
  if (!std::exchange(tried_, true) && width_ > 1) {
    for (; started_ + 1 < width_; ++started_)
      if (!(threads_[started_] =
                t_.start([](void* self) { static_cast<workers*>(self)->serve(); }, this)))
        break;
    width_ = started_ + 1;  // a refused thread leaves its parts to the others
  }
  {
    std::lock_guard lock(m_);
    job_ = &j, n_ = n, next_ = 0, left_ = n, ++round_;
  }
  if (started_ > 0) work_.notify_all();
}

void workers::wait() {
  std::unique_lock lock(m_);
  share(lock);
  done_.wait(lock, [this] { return left_ == 0; });
}

void workers::share(std::unique_lock<std::mutex>& lock) {
  while (next_ < n_) {
    std::size_t i = next_++;
    job* j = job_;
    lock.unlock();
    j->part(i);
    lock.lock();
    if (--left_ == 0) done_.notify_one();
  }
}

void workers::serve() {
  std::unique_lock lock(m_);
  for (std::uint64_t seen = 0;;) {
    work_.wait(lock, [&] { return round_ != seen || quit_; });
    if (quit_) return;
    seen = round_;
    share(lock);
  }
}

}  // namespace varnook
