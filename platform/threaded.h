// The record writer's blocks written on a thread of their own, so that the writes overlap the
// reading loop's work. Until a run proves long enough to pay for it, when the system refuses a
// thread, or where the process may run on one processor only (a thread there cannot overlap the
// work, only add switches between them), each block is written in line as it is given.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <mutex>

#include "core/handoff.h"
#include "platform/platform.h"

namespace varnook {

// How threads are had: the platform's, or a test's stand-in.
struct threading {
  unsigned (*cpus)() = platform::cpus;
  platform::thread* (*start)(void (*run)(void*), void* arg) = platform::startthread;
};

class threaded final : public handoff {
 public:
  // Writes to out at most ring blocks given and not yet taken back.
  threaded(sink& out, std::size_t ring, threading t = {});
  ~threaded() override { finish(); }
  threaded(const threaded&) = delete;
  threaded& operator=(const threaded&) = delete;

  // The first block is written in line; a thread is asked for when more follow.
  bool give(const unsigned char* p, std::size_t n, bool last) override;
  bool take() override;
  bool finish() override;
  // True when the writes moved to a thread.
  bool onthread() const { return thread_ != nullptr; }

 private:
  struct given {
    const unsigned char* p;
    std::size_t n;
  };
  bool write(given g) { return g.n == 0 || out_.write(g.p, g.n); }
  void run();  // the thread: writes the blocks given until finish is called

  sink& out_;
  const std::size_t ring_;
  const threading t_;
  bool tried_ = false;     // a thread was asked for
  std::size_t taken_ = 0;  // blocks taken back since the start, counted as given and done are
  given queue_[8];         // of ring_ entries at most, the block given n at queue_[n % ring_]
  // Shared with the thread once it runs, under m_.
  std::mutex m_;
  std::condition_variable cv_;  // only one side ever waits on it at a time
  std::size_t given_ = 0, done_ = 0;
  bool failed_ = false;  // a write failed
  bool quit_ = false;    // finish was called
  platform::thread* thread_ = nullptr;
};

}  // namespace varnook
