// Records on their way to a sink, gathered into large blocks in a ring of the caller's memory,
// each block handed over whole when full.
#pragma once

#include <cstddef>
#include <cstring>
#include <span>

#include "core/handoff.h"
#include "core/sizes.h"

namespace varnook {

// A block of records being filled.
class outblock {
 public:
  outblock(unsigned char* buf, std::size_t cap) : buf_(buf), cap_(cap) {}
  // Adds a record of size bytes; the caller has checked that there is room.
  void put(const unsigned char* rec, std::size_t size) {
    std::memcpy(buf_ + used_, rec, size);
    used_ += size;
  }
  // True when a record of size bytes no longer fits.
  bool full(std::size_t size) const { return used_ + size > cap_; }
  std::size_t used() const { return used_; }

 private:
  unsigned char* buf_;
  std::size_t cap_, used_ = 0;
};

// What fills the blocks: the reading loop of a pass, resumed each time where it stopped.
class filler {
 public:
  virtual ~filler() = default;
  // Adds records to b until it is full, then returns true; returns false once all are added.
  virtual bool fill(outblock& b) = 0;
};

// The memory of the writer's ring: ring blocks of block bytes, one after the other.
struct outspace {
  static constexpr std::size_t block = VARNOOK_WRITEBLOCK, ring = VARNOOK_WRITERING;
  unsigned char bytes[ring][block];
};

// Fills the blocks of ring with f, each block of the same size and each at least a record long,
// and hands each to h in turn, until f has added all its records or a write has failed: returns
// false in that case. Only records after a failed write are dropped.
bool writerecords(filler& f, std::span<unsigned char> ring, std::size_t blocks, handoff& h);

}  // namespace varnook
