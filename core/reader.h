// The reading loop, the same for every pass: it takes a control file line by line, fills the
// working record slot by slot and hands it on each time a terminator line closes an item.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "core/blocks.h"
#include "core/bytes.h"
#include "core/handoff.h"
#include "core/pass.h"
#include "core/splitter.h"

namespace varnook {

enum class status { ok, overlong, readerr, writeerr };

struct result {
  status st;
  std::uint64_t count;  // records written
};

// The memory a compile works in, the caller's: a block of the control file, and the ring of
// record blocks (ring split into blocks equal parts, each at least a record long).
// With spread, a large file is read in parts at once.
struct spreading;
struct workspace {
  inblock in;
  std::span<unsigned char> ring;
  std::size_t blocks;
  const spreading* spread = nullptr;
};

// Compiles the control file in, handing a record from rec to out each time an item closes.
// The records written before any stop are all given to out.
result compile(source& in, handoff& out, const pass& p, unsigned char* rec, const workspace& w);

// As compile, with the reading loop alone, on the rest of a file of which written records are
// written already and handed over (all taken back); rec is the working record after them.
result compilerest(source& in, handoff& out, const pass& p, unsigned char* rec, const workspace& w,
                   std::uint64_t written);

// One line as the reading loop handled it.
struct seenline {
  std::uint64_t nr;  // physical line number, from 1
  enum kind { terminator, comment, data } k;
  // Of a data line: the slot it filled; targets.size() where compile stops, and beyond that the
  // lines of the same item after it, which fill nothing.
  std::size_t slot;
  bool closes;            // a terminator that closed an item: it wrote it, unless beyond
  bool beyond;            // after the line where compile stops: nothing from here on is written
  std::string_view text;  // as read
  linefacts facts;
};

// Watches the reading loop of a pass, line by line.
class observer {
 public:
  virtual ~observer() = default;
  // After the loop handled l; rec is the working record after a data line's slot action, or the
  // record as written for a terminator that closes an item.
  virtual void line(const seenline& l, const unsigned char* rec) = 0;
  // At the end of the file; open when data lines were read after the last terminator.
  virtual void end(bool open) = 0;
};

// Runs the reading loop of compile over in, reading into mem, showing o each line, and writes
// no record. Where compile stops at an over-long item, it reads on to the end of the file,
// filling rec from the items after that one as compile would, so that o sees them too; the
// result is compile's.
result observe(source& in, inblock mem, const pass& p, unsigned char* rec, observer& o);

}  // namespace varnook
