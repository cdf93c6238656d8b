// Records on their way to a sink, gathered into large blocks. Once a file proves large, a thread
// of its own writes each block while the reading loop fills the next; if the system refuses the
// thread, the loop writes each block itself when it is full.
#pragma once

#include <cstddef>
#include <cstring>

#include "handoff.h"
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
  explicit recwriter(sink& out);
  recwriter(const recwriter&) = delete;
  recwriter& operator=(const recwriter&) = delete;

  // Fills blocks with f and writes each in turn, until f has added all its records or a write
  // has failed: returns false in that case. Only records after a failed write are dropped.
  bool run(filler& f);

 private:
  static constexpr std::size_t blocksize = 5 << 15;  // 160 KiB: no larger, to keep memory small
  static constexpr std::size_t slots = 3;  // the loop fills one while two more may be written:
                                           // it waits less than with two, and works less

  sink& out_;
  unsigned char blocks_[slots][blocksize];  // held in place: a small file then costs no allocation
  std::size_t used_[slots] = {};            // bytes filled in each
  handoff writes_;                          // of blocks_, each written to out_
};
