// Bytes kept to be read again from the first, as often as a reading needs: a file of a disk
// read at a place of its own by each reading, and bytes that can be read only once held as they
// come.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

#include "core/bytes.h"

namespace varnook {

// A reading of the open file f from its first byte, at a place of its own, so that several may
// read one file at once; err takes the system's reason for a read that fails.
class fileat final : public source {
 public:
  fileat(std::FILE* f, int& err, std::uint64_t at = 0) : f_(f), err_(err), at_(at) {}
  std::ptrdiff_t read(char* buf, std::size_t n) override;

 private:
  std::FILE* f_;
  int& err_;
  std::uint64_t at_;
};

// Bytes held in memory up to a number of them, then in a temporary file that the system removes
// when it is closed.
class spool final : public sink {
 public:
  explicit spool(std::size_t held) : held_(held) {}
  spool(const spool&) = delete;
  spool& operator=(const spool&) = delete;
  ~spool() override;
  bool write(const unsigned char* p, std::size_t n) override;
  // A reading of the bytes written so far, from byte at on; several may be open at once. Null
  // when there are fewer than at, or they cannot be read.
  std::unique_ptr<source> open(std::uint64_t at = 0);
  std::uint64_t size() const { return size_; }
  int err = 0;  // the system's reason for the first write or read that failed

 private:
  bool keep(int e);

  std::string mem_;
  std::FILE* f_ = nullptr;
  std::size_t held_;
  std::uint64_t size_ = 0;
};

}  // namespace varnook
