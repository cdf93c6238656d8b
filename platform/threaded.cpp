#include "platform/threaded.h"

#include <algorithm>
#include <utility>

namespace varnook {
namespace {

constexpr std::uint32_t low31 = 0x7FFFFFFF;

std::uint32_t count31(std::uint64_t n) { return static_cast<std::uint32_t>(n) & low31; }

// How many blocks the count b is behind a, of two counts kept to 31 bits: more than any ring
// when b is ahead.
std::uint32_t behind(std::uint32_t a, std::uint32_t b) { return (a - b) & low31; }

}  // namespace

threaded::threaded(sink& out, std::size_t ring, threading t)
    : out_(out), ring_(std::min(ring, std::size(queue_))), t_(t) {}

bool threaded::give(const unsigned char* p, std::size_t n, bool last) {
  if (!thread_) {
    failedinline_ = failedinline_ || !write({p, n});
    ++given_;
    if (!last && !failedinline_ && !std::exchange(tried_, true) && t_.cpus() != 1) {
      // The thread starts with every block given written.
      from_ = given_;
      asked_.store(count31(given_) << 1, std::memory_order_relaxed);
      done_.store(count31(given_), std::memory_order_relaxed);
      thread_ = t_.start([](void* self) { static_cast<threaded*>(self)->run(); }, this);
    }
    // if refused, the blocks are written in line
    return !failedinline_;
  }
  queue_[given_++ % ring_] = {p, n};
  // Told before sleeping_ is looked at, so that one of the two sides sees the other: the thread
  // is woken only when it sleeps.
  asked_.fetch_add(2, std::memory_order_seq_cst);
  if (sleeping_.load(std::memory_order_seq_cst)) platform::wakeone(asked_);
  return !failed_.load(std::memory_order_relaxed);
}

bool threaded::take(std::size_t n) {
  taken_ += n;
  if (!thread_) return !failedinline_;
  // Told to the thread before done_ is looked at, so that one of the two sees the other: the
  // thread wakes this one only when the last of the n is written.
  const std::uint32_t want = count31(taken_);
  want_.store(want, std::memory_order_seq_cst);
  for (std::uint32_t d; behind(want, d = done_.load(std::memory_order_seq_cst)) - 1 < ring_;)
    platform::sleepon(done_, d);
  return !failed_.load(std::memory_order_relaxed);
}

bool threaded::finish() {
  if (thread_) {
    asked_.fetch_or(1, std::memory_order_seq_cst);
    platform::wakeone(asked_);
    platform::jointhread(std::exchange(thread_, nullptr));
    failedinline_ = failedinline_ || failed_.load(std::memory_order_relaxed);
  }
  return !failedinline_;
}

void threaded::run() {
  for (std::uint64_t done = from_;;) {
    const std::uint32_t a = asked_.load(std::memory_order_acquire);
    if (behind(a >> 1, count31(done)) == 0) {
      if (a & 1) return;
      sleeping_.store(true, std::memory_order_seq_cst);
      if (asked_.load(std::memory_order_seq_cst) == a) platform::sleepon(asked_, a);
      sleeping_.store(false, std::memory_order_relaxed);
      continue;
    }
    // After a failed write nothing more is written.
    if (!failed_.load(std::memory_order_relaxed) && !write(queue_[done % ring_]))
      failed_.store(true, std::memory_order_relaxed);
    const std::uint32_t d = count31(++done);
    done_.store(d, std::memory_order_seq_cst);
    if (want_.load(std::memory_order_seq_cst) == d) platform::wakeone(done_);
  }
}

}  // namespace varnook
