// The walk over the records of a compiled file, the same for every way the programs show them:
// one record at a time, in memory that does not grow with the file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string_view>

#include "common/kinds.h"
#include "core/bytes.h"
#include "core/records.h"

namespace varnook {

// The bytes of a compiled file, read from their start each time open is called: a file, or bytes
// in memory.
class recordbytes {
 public:
  virtual ~recordbytes() = default;
  // A source reading the bytes from the first, on its own: several may be open at once. Null
  // when they cannot be opened.
  virtual std::unique_ptr<source> open() = 0;
  // A source reading the bytes from byte at on: by default, one from the first that has read
  // past those before at. Null when they cannot be opened or there are fewer than at.
  virtual std::unique_ptr<source> openat(std::uint64_t at);
  // The name under which the bytes are shown.
  virtual std::string_view name() const = 0;
  // How many bytes there are, as far as known before reading them; -1 when not known.
  virtual std::int64_t size() const { return -1; }
};

// Bytes in memory, as a compiled file.
class memrecords final : public recordbytes {
 public:
  memrecords(std::string_view bytes, std::string_view name) : bytes_(bytes), name_(name) {}
  std::unique_ptr<source> open() override { return std::make_unique<memsource>(bytes_); }
  std::unique_ptr<source> openat(std::uint64_t at) override {
    if (at > bytes_.size()) return nullptr;
    return std::make_unique<memsource>(bytes_.substr(static_cast<std::size_t>(at)));
  }
  std::string_view name() const override { return name_; }
  std::int64_t size() const override { return static_cast<std::int64_t>(bytes_.size()); }

 private:
  std::string_view bytes_, name_;
};

// The most a compiled file may hold: far more than any shop's (its items are numbered in 16
// bits), so that a file that never ends (a device) is refused rather than read for ever.
constexpr std::uint64_t maxfilebytes = std::uint64_t{1} << 30;

// A reading of a compiled file's bytes that stops past maxfilebytes, and how it ended.
struct boundedread {
  // Reads at most n bytes into p, unless done: how many were read, 0 at the end.
  std::size_t into(source& in, unsigned char* p, std::size_t n);
  std::uint64_t read = 0;
  bool failed = false;    // a read failed
  bool toolarge = false;  // more than maxfilebytes
  bool done = false;      // at the end of the bytes, a failed read, or past maxfilebytes
};

// Reads the records of one kind from a source, one at a time.
class recordreader {
 public:
  // At least bytes of records are read at once (64 KiB by default), and at least one record.
  recordreader(source& in, std::size_t size, std::size_t bytes = std::size_t{1} << 16);
  // The next whole record, valid until the next call; null at the end of the bytes, at a read
  // error, or past maxfilebytes.
  const unsigned char* next();
  std::uint64_t count() const { return count_; }    // whole records given
  std::size_t partial() const { return partial_; }  // bytes after the last whole record
  bool failed() const { return r_.failed; }         // a read failed
  bool toolarge() const { return r_.toolarge; }     // more than maxfilebytes

 private:
  source& in_;
  const std::size_t size_;
  const std::size_t cap_;                 // bytes of buf_, whole records
  std::unique_ptr<unsigned char[]> buf_;  // whole records read ahead: left unset, as reads fill it
  std::size_t at_ = 0, end_ = 0;
  std::uint64_t count_ = 0;
  std::size_t partial_ = 0;
  boundedread r_;
};

// How a walk over the records ended.
struct walked {
  std::uint64_t count = 0;   // whole records
  std::size_t partial = 0;   // bytes after the last whole record
  bool failed = false;       // the bytes could not be opened or read to their end
  bool toolarge = false;     // more than maxfilebytes
  bool writefailed = false;  // what was made of them could not be written: the walk stopped
};

// What is done with each record: false when what was made of it could not be written.
using eachdo = std::function<bool(std::uint64_t nr, const unsigned char* rec)>;

// Calls f(nr, rec) for each whole record of kind k in bytes, nr counting from 1, reading them
// afresh from their start, until f returns false (writefailed).
walked eachrecord(const kind& k, recordbytes& bytes, const eachdo& f);

// The same over bytes in memory.
walked eachrecord(const kind& k, std::string_view bytes, const eachdo& f);

// The item number that a record of a kind that has one holds.
inline std::int16_t itemnr(const kind& k, const unsigned char* rec) {
  return static_cast<std::int16_t>(decodefixed16(rec + k.itemnr->off));
}

}  // namespace varnook
