// A control file read in parts at once, on the processors a platform lends: each part, cut at an
// item boundary, is read into its own block of records; then, in order, each part's items are
// given the fields they take over from the item before and numbered, and the blocks are written.
// What is written, said and left in the working record is exactly what the reading loop gives.
#pragma once

#include <cstddef>

#include "core/blocks.h"
#include "core/bytes.h"
#include "core/handoff.h"
#include "core/pass.h"
#include "core/reader.h"
#include "core/sizes.h"

namespace varnook {

// One call for each of a number of parts.
class job {
 public:
  virtual ~job() = default;
  virtual void part(std::size_t i) = 0;
};

// Runs the parts of a job, perhaps at once: the platform's threads, or a test's stand-in.
class spreader {
 public:
  virtual ~spreader() = default;
  // How many parts may be read at once, at least 1.
  virtual std::size_t width() = 0;
  // Starts calling j.part(i) for each i below n, perhaps returning before any has returned.
  virtual void start(job& j, std::size_t n) = 0;
  // Returns when every call of the job started has returned, making some of them itself.
  virtual void wait() = 0;
};

// The memory of a compile in parts, the caller's.
struct spreadspace {
  static constexpr std::size_t parts = VARNOOK_PARTS, window = VARNOOK_WINDOW, set = VARNOOK_SET;
  char bytes[2][window + inblock::pad];  // one read while the other's parts are
  unsigned char blocks[2][set];
};

// Compiles as compile does, reading in parts with w.spread. A part whose block has no room for
// its next item goes on in it once written. Where a window holds no item boundary, the rest of
// the file is read by the reading loop.
result spreadcompile(source& in, handoff& out, const pass& p, unsigned char* rec,
                     const workspace& w);

// What compile needs to read in parts: the parts' memory, the spreader, how many blocks the
// handoff holds at once, given and not yet taken back, and the sizes used of the memory (a test
// chooses small ones): the same bytes are written whatever they are.
struct spreading {
  spreadspace* mem;
  spreader* runner;
  std::size_t ring;
  std::size_t window = spreadspace::window;  // bytes of the file a set reads, at least 1
  std::size_t block = 0;  // bytes of a part's block, at least a record; 0: a set's share
  // What compile calls: named here, where a spreading is made, so that a program that never
  // reads in parts (DOS's, whose memory is small) links none of it.
  result (*compile)(source&, handoff&, const pass&, unsigned char*,
                    const workspace&) = spreadcompile;
};

}  // namespace varnook
