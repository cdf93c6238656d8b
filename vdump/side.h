// One side of a comparison: the records of a compiled file, or the records that a control file
// compiles to, read from the first as often as the comparison needs.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "common/kinds.h"
#include "common/walk.h"
#include "core/bytes.h"
#include "vdump/spool.h"

namespace varnook {

class side {
 public:
  // At most inmemory bytes of a control file's compiled records are kept in memory; the rest go to
  // a temporary file.
  explicit side(std::size_t inmemory = side::held) : spool_(inmemory) {}
  side(const side&) = delete;
  side& operator=(const side&) = delete;

  // Takes bytes, which stay the caller's, as a compiled file of kind kd, or, with isctl, as a
  // control file of that kind, compiled at once with vcompile's own passes. Returns why it
  // cannot be compared, or empty: a control file that cannot be read, or with an item too long
  // (vcompile stops there).
  std::string open(recordbytes& bytes, const kind& kd, bool isctl);

  // Starts reading the records again from the first, at least ahead bytes of them at once: false
  // if they cannot be read again.
  bool rewind(std::size_t ahead = std::size_t{1} << 16);
  // The next whole record (valid until the next call), or null at the end or on a read error.
  const unsigned char* next();
  // The record at place i, from 0, read on its own (valid until the next call; next's record
  // stays valid), or null if it cannot be read.
  const unsigned char* at(std::uint64_t i);
  bool failed() const { return rd_ && rd_->failed(); }      // a read error ended next
  bool toolarge() const { return rd_ && rd_->toolarge(); }  // more than maxfilebytes ended it
  std::uint64_t tail() const { return rd_ ? rd_->partial() : 0; }  // bytes past the last record

  static constexpr std::size_t held = 16 << 20;  // by default

  std::string name;         // as messages show it
  const kind* k = nullptr;  // of its records
  bool ctl = false;         // a control file, compiled

 private:
  recordbytes* bytes_ = nullptr;      // the compiled file's
  spool spool_;                       // a control file's records
  std::unique_ptr<source> in_;        // from the first record
  std::unique_ptr<recordreader> rd_;  // of in_
  std::vector<unsigned char> one_;    // the record that at read
};

}  // namespace varnook
