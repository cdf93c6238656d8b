// A seam for tests: thread starts that the system refuses, as it does at a process limit, and the
// processors the process may run on.
#pragma once

#include "platform/threaded.h"

namespace varnook {

// Threads that refuse the starts whose bit is set in refuse (the first start is bit 0), as the
// system does at its process limit, on n processors; counts the starts asked for. One at a time.
class refusing {
 public:
  explicit refusing(unsigned refuse, unsigned n = 2) {
    refuse_ = refuse;
    asked_ = 0;
    n_ = n;
  }
  static unsigned asked() { return asked_; }
  // The threads as threaded takes them.
  static threading threads() {
    return {[] { return n_; },
            [](void (*run)(void*), void* arg) -> platform::thread* {
              if (refuse_ >> asked_++ & 1) return nullptr;
              return platform::startthread(run, arg);
            }};
  }

 private:
  static inline unsigned refuse_, asked_, n_;
};

}  // namespace varnook
