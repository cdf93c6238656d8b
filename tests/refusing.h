// A seam for tests: thread starts that the system refuses, as it does at a process limit.
#pragma once

#include <functional>
#include <system_error>
#include <thread>
#include <utility>

#include "handoff.h"

// Refuses the thread starts whose bit is set in refuse (the first start is bit 0), as the system
// does at its process limit, for as long as it lives; counts the starts asked for.
class refusing {
 public:
  explicit refusing(unsigned refuse) {
    refuse_ = refuse;
    asked_ = 0;
    startthread = [](std::function<void()> f) {
      if (refuse_ >> asked_++ & 1)
        throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again));
      return std::thread(std::move(f));
    };
  }
  ~refusing() { startthread = kept_; }
  refusing(const refusing&) = delete;
  refusing& operator=(const refusing&) = delete;
  static unsigned asked() { return asked_; }

 private:
  static inline unsigned refuse_, asked_;
  decltype(startthread) kept_ = startthread;
};
