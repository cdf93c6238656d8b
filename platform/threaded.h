// The record writer's blocks written on a thread of their own, so that the writes overlap the
// reading loop's work. Until a run proves long enough to pay for it, when the system refuses a
// thread, or where the process may run on one processor only (a thread there cannot overlap the
// work, only add switches between them), each block is written in line as it is given.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>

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

  // The first block is written in line; a thread is asked for when more follow. Each side sleeps
  // only when it has to wait, and is woken only then: a writer busy with a block, or a reader
  // with blocks to fill, is never woken.
  bool give(const unsigned char* p, std::size_t n, bool last) override;
  bool take(std::size_t n) override;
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
  bool tried_ = false;                   // a thread was asked for
  bool failedinline_ = false;            // a write in line failed
  std::uint64_t given_ = 0, taken_ = 0;  // blocks given and taken back since the start
  std::uint64_t from_ = 0;               // blocks written in line before the thread started
  given queue_[8];  // of ring_ entries at most, the block given n at queue_[n % ring_]
  platform::thread* thread_ = nullptr;
  // Shared with the thread once it runs, counts of blocks kept to their low 31 bits (no two are
  // more than ring_ apart, so that their difference tells): asked_ is twice the blocks given,
  // plus 1 once finish is called; done_ the blocks written; want_ those the caller waits for.
  alignas(64) std::atomic<std::uint32_t> asked_{0};
  alignas(64) std::atomic<std::uint32_t> done_{0};
  std::atomic<std::uint32_t> want_{0};
  std::atomic<bool> sleeping_{false};  // the thread sleeps, or is about to
  std::atomic<bool> failed_{false};    // a write on the thread failed
};

}  // namespace varnook
