// A file that vdump reads, opened once and read from there as often as a reading needs: a file
// of a disk again from its first byte each time; anything else (a pipe, a FIFO, /dev/stdin) read
// once as it is opened, and held.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>

#include "common/walk.h"
#include "vdump/spool.h"

namespace varnook {

class input final : public recordbytes {
 public:
  // hold: the bytes are held even from a file of a disk, so that every reading reads the same
  // bytes (a sheet, checked and then written).
  explicit input(std::string path, bool hold = false, std::size_t inmemory = input::held)
      : path_(std::move(path)), hold_(hold), spool_(inmemory) {}
  input(const input&) = delete;
  input& operator=(const input&) = delete;
  ~input() override;

  // Opens the file, and reads and holds one that can be read only once: why it cannot be read,
  // or empty. A file of more than maxfilebytes is refused here, before anything is read of it.
  // A file to be held is held as its first reading reads it.
  std::string load();
  // A reading from the first byte, on its own: several may be open at once, but a file to be
  // held is read to its end, and held, before a second reading begins. Null when the file
  // cannot be read again (err tells why).
  std::unique_ptr<source> open() override;
  std::unique_ptr<source> openat(std::uint64_t at) override;
  std::string_view name() const override { return path_; }
  // Its size in bytes, as it was opened; -1 for a file to be held, until it is.
  std::int64_t size() const override {
    return hold_ && !done_ ? -1 : static_cast<std::int64_t>(size_);
  }
  // Whether its first bytes (up to 64 KiB) hold no NUL: text, as a compiled file, which holds a
  // NUL at the end of every text field, never is. False when nothing could be read.
  bool text();

  int err = 0;  // the system's reason for the last read that failed

  static constexpr std::size_t held = 1 << 20;  // bytes held in memory, the rest in a file

 private:
  class tee;

  std::string path_;
  bool hold_;
  std::FILE* f_ = nullptr;
  spool spool_;
  bool teed_ = false;  // its first reading has begun
  bool done_ = false;  // all of it is held
  std::uint64_t size_ = 0;
};

// Why a file is not read past maxfilebytes.
std::string toolargetext();

// Why a file with tail bytes after its last whole record, the given number of them, is not a
// file of whole records.
std::string cutshort(std::uint64_t tail, std::uint64_t records);

}  // namespace varnook
