// A seam for tests: thread starts that the system refuses, as it does at a process limit, and the
// processors the process may run on.
#pragma once

#include <functional>
#include <system_error>
#include <thread>
#include <utility>

#include "handoff.h"

// Refuses the thread starts whose bit is set in refuse (the first start is bit 0), as the system
// does at its process limit, and lets the process run on n processors, for as long as it lives;
// counts the starts asked for.
class refusing {
 public:
  explicit refusing(unsigned refuse, unsigned n = 2) {
    refuse_ = refuse;
    asked_ = 0;
    n_ = n;
    cpus = [] { return n_; };
    startthread = [](std::function<void()> f) {
      if (refuse_ >> asked_++ & 1)
        throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again));
      return std::thread(std::move(f));
    };
  }
  ~refusing() {
    startthread = kept_;
    cpus = keptcpus_;
  }
  refusing(const refusing&) = delete;
  refusing& operator=(const refusing&) = delete;
  static unsigned asked() { return asked_; }

 private:
  static inline unsigned refuse_, asked_, n_;
  decltype(startthread) kept_ = startthread;
  decltype(cpus) keptcpus_ = cpus;
};
