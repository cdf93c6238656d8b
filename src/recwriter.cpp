#include "recwriter.h"

#include <functional>

bool recwriter::run(filler& f) {
  turns(f, 0);
  if (other_.joinable()) other_.join();
  return ok_;
}

void recwriter::turns(filler& f, std::uint64_t first) {
  recblock b(blocks_[first], blocksize);
  for (std::uint64_t k = first;; k += 2) {
    bool ok = true;
    {
      std::unique_lock lock(m_);
      cv_.wait(lock, [&] { return turn_ == k; });
      if (!more_) return;
      ok = ok_;
    }
    b.used_ = 0;
    bool more = ok && f.fill(b);
    {
      std::lock_guard lock(m_);
      more_ = more;
      turn_ = k + 1;
    }
    cv_.notify_all();
    if (more && k == 0) other_ = std::thread(&recwriter::turns, this, std::ref(f), 1);
    {
      std::unique_lock lock(m_);
      cv_.wait(lock, [&] { return written_ == k; });
      ok = ok_;
    }
    // After a failed write nothing more is written, so that the file holds no gap.
    bool wrote = ok && (b.used_ == 0 || out_.write(b.buf_, b.used_));
    {
      std::lock_guard lock(m_);
      ok_ = wrote;
      written_ = k + 1;
    }
    cv_.notify_all();
    if (!more) return;
  }
}
