// A control file and an output file on DOS, as the compile passes read and write them.
#pragma once

#include <cstddef>
#include <cstdint>

#include "core/bytes.h"

namespace varnook::dos {

// Reads an open DOS file; the caller keeps and closes the handle.
class filesource final : public source {
 public:
  explicit filesource(int handle) : h_(handle) {}
  std::ptrdiff_t read(char* buf, std::size_t n) override;

 private:
  int h_;
};

// Writes to an open DOS file; the caller keeps and closes the handle. A write that DOS takes
// only in part (a full disk) fails, and so does every write once the operator stopped the run.
class filesink final : public sink {
 public:
  explicit filesink(int handle);
  bool write(const unsigned char* p, std::size_t n) override;

 private:
  int h_;
  std::uint32_t room_;  // bytes that may still be written
};

// Writes all n bytes at p to handle, in as many calls as DOS needs and none of 0 bytes: false
// if DOS refused or took fewer.
bool writeall(int handle, const void* p, std::size_t n);

}  // namespace varnook::dos
