#include "recwriter.h"

#include <chrono>
#include <functional>

namespace {

// Longer than the other thread's share of a block usually takes, short beside a whole pass.
constexpr auto spin = std::chrono::microseconds(200);

}  // namespace

bool recwriter::run(filler& f) {
  turns(f, 0);
  if (other_.joinable()) other_.join();
  return ok_;
}

void recwriter::turns(filler& f, std::uint64_t first) {
  recblock b(blocks_[first], blocksize);
  std::unique_lock lock(m_, std::defer_lock);
  for (std::uint64_t k = first;; k += 2) {
    await(lock, [&] { return turn_ == k || !more_; });
    bool ok = ok_;
    lock.unlock();
    if (!more_) return;
    b.used_ = 0;
    bool more = ok && f.fill(b);
    lock.lock();
    more_ = more;
    turn_ = k + 1;
    lock.unlock();
    cv_.notify_all();
    if (more && k == 0) other_ = std::thread(&recwriter::turns, this, std::ref(f), 1);
    await(lock, [&] { return written_ == k; });
    ok = ok_;
    lock.unlock();
    // After a failed write nothing more is written, so that the file holds no gap.
    bool wrote = ok && (b.used_ == 0 || out_.write(b.buf_, b.used_));
    lock.lock();
    ok_ = wrote;
    written_ = k + 1;
    lock.unlock();
    cv_.notify_all();
    if (!more) return;
  }
}

template <typename cond>
void recwriter::await(std::unique_lock<std::mutex>& lock, cond ready) {
  auto until = std::chrono::steady_clock::now() + spin;
  while (!ready() && std::chrono::steady_clock::now() < until) std::this_thread::yield();
  lock.lock();
  cv_.wait(lock, ready);
}
