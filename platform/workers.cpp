/*
 * Spreads a job's parts over the caller and threads started on demand, all claiming indices from
 * one shared counter. start publishes the job and wakes threads; wait reads parts too, then sleeps
 * until the woken threads finish. Each start needs its wait before the next start or destruction,
 * because job_ and n_ are plain fields.
 */
#include "platform/workers.h"

#include <algorithm>
#include <utility>

namespace varnook {

workers::workers(std::size_t most, threading t) : t_(t) {
  unsigned cpus = t_.cpus();
  // The caller counts as one: 8 processors and most 3 give width 3, so two threads.
  width_ = cpus < 3 ? 1 : std::min<std::size_t>({cpus, most, std::size(threads_) + 1});
  width_ = std::max<std::size_t>(width_, 1);
}

workers::~workers() {
  for (std::size_t k = 0; k < started_; ++k) {
    bells_[k].round.store(quit, std::memory_order_release);
    platform::wakeone(bells_[k].round);
  }
  for (std::size_t k = 0; k < started_; ++k) platform::jointhread(threads_[k]);
}

void workers::start(job& j, std::size_t n) {
  if (!std::exchange(tried_, true) && width_ > 1) {
    for (; started_ + 1 < width_; ++started_) {
      seats_[started_] = {this, started_};
      threads_[started_] = t_.start(
          [](void* s) {
            auto* at = static_cast<seat*>(s);
            at->w->serve(at->k);
          },
          &seats_[started_]);
      if (!threads_[started_]) break;
    }
    width_ = started_ + 1;  // a refused thread leaves its parts to the others
  }
  job_ = &j, n_ = n;
  next_.store(0, std::memory_order_relaxed);
  const std::size_t woken = std::min(started_, n);
  // Set before any bell rings, or a quick thread would count down from zero and wrap.
  busy_.store(static_cast<std::uint32_t>(woken), std::memory_order_relaxed);
  if (++round_ == quit) round_ = 1;
  for (std::size_t k = 0; k < woken; ++k) {
    // This release pairs with serve's acquire, making job_, n_ and the reset counter visible.
    bells_[k].round.store(round_, std::memory_order_release);
    platform::wakeone(bells_[k].round);
  }
}

void workers::wait() {
  share();
  for (std::uint32_t b; (b = busy_.load(std::memory_order_acquire)) != 0;)
    platform::sleepon(busy_, b);
}

void workers::share() {
  // Each caller's last claim overshoots n_, which ends its loop.
  for (std::size_t i; (i = next_.fetch_add(1, std::memory_order_relaxed)) < n_;) job_->part(i);
}

void workers::serve(std::size_t k) {
  std::atomic<std::uint32_t>& bell = bells_[k].round;
  for (std::uint32_t seen = 0;;) {
    for (std::uint32_t now; (now = bell.load(std::memory_order_acquire)) == seen;)
      platform::sleepon(bell, now);
    seen = bell.load(std::memory_order_acquire);
    if (seen == quit) return;
    share();
    if (busy_.fetch_sub(1, std::memory_order_acq_rel) == 1) platform::wakeone(busy_);
  }
}

}  // namespace varnook
