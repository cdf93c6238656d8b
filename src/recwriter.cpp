#include "recwriter.h"

#include <cstring>

recwriter::~recwriter() {
  if (!writer_.joinable()) return;
  {
    std::unique_lock lock(m_);
    cv_.wait(lock, [this] { return block_ == nullptr; });
    stop_ = true;
  }
  cv_.notify_all();
  writer_.join();
}

bool recwriter::put(const unsigned char* rec, std::size_t size) {
  if (used_ + size > blocksize) {
    if (!wait()) return false;
    handoff();
  }
  std::memcpy(fill_ + used_, rec, size);
  used_ += size;
  return true;
}

bool recwriter::finish() {
  if (!wait()) return false;
  if (!writer_.joinable()) return used_ == 0 || out_.write(fill_, used_);  // all in one block
  handoff();
  return wait();
}

void recwriter::handoff() {
  {
    std::unique_lock lock(m_);
    cv_.wait(lock, [this] { return block_ == nullptr; });
    block_ = fill_;
    blocklen_ = used_;
  }
  cv_.notify_all();
  fill_ = fill_ == blocks_[0] ? blocks_[1] : blocks_[0];
  used_ = 0;
  if (!writer_.joinable()) writer_ = std::thread(&recwriter::drain, this);
}

void recwriter::drain() {
  std::unique_lock lock(m_);
  for (;;) {
    cv_.wait(lock, [this] { return block_ != nullptr || stop_; });
    if (block_ == nullptr) return;
    const unsigned char* p = block_;
    std::size_t n = blocklen_;
    lock.unlock();
    bool ok = n == 0 || out_.write(p, n);
    lock.lock();
    ok_ = ok_ && ok;
    block_ = nullptr;
    cv_.notify_all();
  }
}

bool recwriter::wait() {
  std::unique_lock lock(m_);
  cv_.wait(lock, [this] { return block_ == nullptr; });
  return ok_;
}
