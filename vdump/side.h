// One side of a comparison: the records of a compiled file, or the records that a control file
// compiles to, read from the first as often as the comparison needs.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "common/kinds.h"
#include "common/walk.h"
#include "core/bytes.h"

namespace varnook {

class side {
 public:
  // At most held bytes of compiled records are kept in memory; the rest go to a temporary file.
  explicit side(std::size_t held = side::held) : held_(held) {}
  side(const side&) = delete;
  side& operator=(const side&) = delete;
  ~side();

  // Opens the file path as a compiled file of kind kd, or, with isctl, as a control file of that
  // kind, compiled at once with vcompile's own passes. Returns why it cannot be compared, or
  // empty: a file that cannot be opened or read, a control file with an item too long (vcompile
  // stops there). A file that cannot be read twice (a pipe) is held as a control file's records
  // are: in memory up to held bytes, in a temporary file beyond.
  std::string open(const std::string& path, const kind& kd, bool isctl);
  // As open, for the bytes of a file held in memory.
  std::string openbytes(std::string_view bytes, std::string_view path, const kind& kd, bool isctl);

  // Starts reading the records again from the first: false if the file cannot be read again.
  bool rewind();
  // The next whole record (valid until the next call), or null at the end or on a read error.
  const unsigned char* next();
  bool failed() const { return rd_ && rd_->failed(); }      // a read error ended next
  bool toolarge() const { return rd_ && rd_->toolarge(); }  // more than maxfilebytes ended it
  std::uint64_t tail() const { return rd_ ? rd_->partial() : 0; }  // bytes past the last record

  static constexpr std::size_t held = 16 << 20;  // by default

  std::string name;         // as messages show it
  const kind* k = nullptr;  // of its records
  bool ctl = false;         // a control file, compiled

 private:
  // Compiles the control file in into the records held: why it cannot be compared, or empty.
  std::string compilefrom(source& in);

  std::FILE* f_ = nullptr;            // the records, when not held in mem_
  std::string mem_;                   // the records, when small enough or given in memory
  std::unique_ptr<source> in_;        // f_ or mem_ from the first record
  std::unique_ptr<recordreader> rd_;  // of in_
  std::size_t held_;
};

// Why a file is not read past maxfilebytes.
std::string toolargetext();

// Why a file with tail bytes after its last whole record, the given number of them, is not a
// file of whole records.
std::string cutshort(std::uint64_t tail, std::uint64_t records);

}  // namespace varnook
