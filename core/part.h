// One part of a control file read on its own, as the reading loop reads it from an item
// boundary, so that parts can be read at once: its records are built in place in a block of the
// caller's, and the fields that an item takes over from the item before are filled in once the
// parts before it are read (stitch).
#pragma once

#include <cstddef>
#include <cstdint>

#include "core/pass.h"

namespace varnook {

constexpr std::size_t maxslots = 16;  // slots of a pass at most, one bit each in a mask

struct partresult {
  std::size_t
      used;  // bytes read: all of the part but at full, where the first item left out starts
  std::size_t items;  // records closed, one after another from the block's start
  // For each slot, the first closed item that sets it, or items when none does: the items before
  // it take the field over from the part before.
  std::size_t firstset[maxslots];
  // The slots set by the item begun and not closed (at overlong, the over-long item), whose
  // fields are at the record after the closed ones; 0 when none was begun.
  std::uint16_t open;
  enum stop : std::uint8_t { end, full, overlong } st;
};

// Reads the len bytes at b as p's reading loop would, from the start of a file or the line after
// a terminator line, into records at out (cap bytes, room for at least one record): it stops at
// the end, at the first item with too many data lines, or where out has no room for the next
// item's record. Bytes after the last line feed are a last line when tail is set (the file ended
// there), and left out otherwise (a read failed). b[len] to b[len + inblock::pad] are readable.
partresult readpart(const pass& p, const char* b, std::size_t len, bool tail, unsigned char* out,
                    std::size_t cap);

// Completes the records of a part read by readpart, whose items follow the written ones: fills
// in the fields they take over from rec, the working record after the item before, and numbers
// them; then leaves rec as the reading loop would: prepared after the last record, with the
// fields of an item begun set.
void stitch(const pass& p, const partresult& r, unsigned char* out, unsigned char* rec,
            std::uint64_t written);

}  // namespace varnook
