// Records on their way to a sink, gathered into large blocks. Once a file proves large, two
// threads take turns: while one writes the block it has just filled, the other goes on compiling
// into its own block. Each block is so written by the thread whose cache holds its records, and
// refilled by that same thread, so that no record crosses between processors on its way out.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <thread>

#include "io.h"

// A block of records being filled.
class recblock {
 public:
  recblock(unsigned char* buf, std::size_t cap) : buf_(buf), cap_(cap) {}
  // Adds a record of size bytes; the caller has checked that there is room.
  void put(const unsigned char* rec, std::size_t size) {
    std::memcpy(buf_ + used_, rec, size);
    used_ += size;
  }
  // True when a record of size bytes no longer fits.
  bool full(std::size_t size) const { return used_ + size > cap_; }

 private:
  friend class recwriter;
  unsigned char* buf_;
  std::size_t cap_, used_ = 0;
};

// What fills the blocks: the reading loop of a pass, resumed each time where it stopped.
class filler {
 public:
  virtual ~filler() = default;
  // Adds records to b until it is full, then returns true; returns false once all are added.
  virtual bool fill(recblock& b) = 0;
};

class recwriter {
 public:
  explicit recwriter(sink& out) : out_(out) {}
  recwriter(const recwriter&) = delete;
  recwriter& operator=(const recwriter&) = delete;

  // Fills blocks with f and writes each in turn, until f has added all its records or a write
  // has failed: returns false in that case. Only records after a failed write are dropped.
  bool run(filler& f);

 private:
  static constexpr std::size_t blocksize = 3 << 16;  // 192 KiB: no larger, to keep memory small
  // One of the two threads: fills and writes its block every other turn, from turn first on.
  void turns(filler& f, std::uint64_t first);
  // Waits until ready() holds, and returns with lock, unlocked on entry, locked. The other thread
  // is most often a few microseconds from making it so, sooner than a sleeping thread would be
  // woken: so it spins a while before it sleeps.
  template <typename cond>
  void await(std::unique_lock<std::mutex>& lock, cond ready);

  sink& out_;
  unsigned char blocks_[2][blocksize];  // held in place: a small file then costs no allocation
  // Shared by the two threads, changed under m_.
  std::mutex m_;
  std::condition_variable cv_;
  std::atomic<std::uint64_t> turn_ = 0;     // the block to fill next: thread turn_ % 2 fills it
  std::atomic<std::uint64_t> written_ = 0;  // blocks written, in order
  std::atomic<bool> more_ = true;           // the filler has records left to add
  bool ok_ = true;                          // every write so far succeeded
  std::thread other_;  // the second thread, started once the first block is full
};
