#include "recwriter.h"

#include <cstring>

recwriter::~recwriter() {
  if (!writer_.joinable()) return;
  idle_.acquire();
  stop_ = true;
  ready_.release();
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
  idle_.acquire();
  block_ = fill_;
  blocklen_ = used_;
  fill_ = fill_ == blocks_.get() ? blocks_.get() + blocksize : blocks_.get();
  used_ = 0;
  ready_.release();
  if (writer_.joinable()) return;
  writer_ = std::thread([this] {
    for (;;) {
      ready_.acquire();
      if (stop_) return;
      if (blocklen_ > 0 && !out_.write(block_, blocklen_)) ok_ = false;
      idle_.release();
    }
  });
}

bool recwriter::wait() {
  idle_.acquire();
  bool ok = ok_;
  idle_.release();
  return ok;
}
