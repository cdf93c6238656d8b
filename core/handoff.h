// Where the record writer's full blocks go, in the order given: written at once, as the core
// does, or on a thread of the platform's while the reading loop fills the next block.
#pragma once

#include <cstddef>

#include "core/bytes.h"

namespace varnook {

class handoff {
 public:
  virtual ~handoff() = default;
  // Hands over the n bytes at p to be written to the sink; they stay untouched until take has
  // given them back. last is true when no block follows. After a failed write nothing more is
  // written, so that the file holds no gap. Returns false once a write is known to have failed.
  virtual bool give(const unsigned char* p, std::size_t n, bool last) = 0;
  // Waits until the n blocks given longest ago and not yet taken back (n at most those) have been
  // written, and gives them back: false once a write has failed.
  virtual bool take(std::size_t n) = 0;
  // Waits until every block given has been written: false if a write failed.
  virtual bool finish() = 0;
};

// Writes each block as it is given.
class direct final : public handoff {
 public:
  explicit direct(sink& out) : out_(out) {}
  bool give(const unsigned char* p, std::size_t n, bool) override {
    return ok_ = ok_ && (n == 0 || out_.write(p, n));
  }
  bool take(std::size_t) override { return ok_; }
  bool finish() override { return ok_; }

 private:
  sink& out_;
  bool ok_ = true;
};

}  // namespace varnook
