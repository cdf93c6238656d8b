// A control file read a block at a time: each block's bytes, and its first lines split at once,
// so that the reading loop takes most lines from a table instead of searching for each.
#pragma once

#include <cstddef>
#include <cstdint>

#include "io.h"

// One block of a control file as read: its bytes, and its first lines already split.
struct block {
  static constexpr std::size_t size = 1 << 16, maxtext = 79;
  static constexpr std::size_t maxlines = size / 8;  // the loop reads any lines past these
  static constexpr std::size_t pad = 64;  // NULs after the bytes read, so that a text has as
                                          // many readable bytes behind its start
  std::size_t len = 0;                    // bytes in buf, up to a Ctrl-Z
  std::size_t plain = 0;   // the lines that end below it are split: no NUL, no lone carriage return
  std::size_t nlines = 0;  // lines split
  bool last = false;       // no byte follows: the source ended, or a Ctrl-Z was met
  bool failed = false;     // the read failed: the block holds nothing
  char buf[size + pad];
  // Line i starts at byte at[i] of buf; its text, the carriage return before its line feed
  // dropped and cut to maxtext characters, is textlen[i] long. The first may end a line begun in
  // the block before.
  std::uint16_t at[maxlines];
  std::uint8_t textlen[maxlines];
};

// What a chunk of bytes of a control file holds: bit i of lf is set when byte i is a line feed;
// odd is true when a byte is a NUL or a carriage return that does not stand before a line feed.
struct chunkscan {
  std::uint64_t lf;
  bool odd;
};
constexpr std::size_t chunk = 64;  // bytes scanned at once

// Scans the chunk at b; b[chunk] is read too. It uses the processor's vector instructions where
// it has them, and scanbytes elsewhere.
chunkscan scanchunk(const char* b);
// Scans the chunk at b as scanchunk does, on any processor.
chunkscan scanbytes(const char* b);

class blocks {
 public:
  explicit blocks(source& in) : in_(in) {}
  blocks(const blocks&) = delete;
  blocks& operator=(const blocks&) = delete;

  // Reads the next block of the file over the one read before; no call follows one that gave a
  // last or failed block.
  const block& next();

 private:
  source& in_;
  block block_;  // held in place: a small file then costs no allocation
};
