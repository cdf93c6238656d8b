// A control file read ahead: once a file proves large, a thread of its own reads the next block
// of bytes and splits its lines while the reading loop takes those of the current one, so that
// the system's copying of the file, the line splitting and the compiling overlap. Small files,
// where a thread would cost more than it saves, are read in line, and so is any file when the
// system refuses the thread.
#pragma once

#include <cstddef>
#include <cstdint>

#include "handoff.h"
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

class readahead {
 public:
  explicit readahead(source& in);
  readahead(const readahead&) = delete;
  readahead& operator=(const readahead&) = delete;

  // Gives back the block given before, if any, and waits for the next one; no call follows one
  // that gave a last or failed block.
  const block& next();

 private:
  static constexpr std::size_t inlinebytes = 1 << 20;  // read in line before the thread starts
  static constexpr std::size_t slots = 3;  // the loop holds one while two more may be read ahead:
                                           // it waits less than with two

  source& in_;
  block blocks_[slots];          // held in place: a small file then costs no allocation
  const block* held_ = nullptr;  // the block the reading loop holds
  std::size_t inline_ = 0;       // bytes given back before the thread was started
  handoff loads_;                // of blocks_, each loaded with the next bytes of in_
};
