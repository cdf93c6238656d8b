// Control files and outputs as the standard library's files, on the hosted platforms.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "core/bytes.h"

namespace varnook {

// Reads an open file, a system call a read, past the stream's buffer; the caller keeps and closes
// it. A read cut short by a signal that is no stop signal goes on; once a stop signal is caught,
// every read fails.
class filesource final : public source {
 public:
  explicit filesource(std::FILE* f) : f_(f) {}
  std::ptrdiff_t read(char* buf, std::size_t n) override;

 private:
  std::FILE* f_;
};

// Writes to an open file; the caller keeps and closes it. With writeout, the file replaces one
// that held data: where the system allows, it is then written out to the disk as it grows, since
// some file systems (ext4, XFS) write a truncated file out in full when it is closed, so that a
// crash cannot leave it empty; that work then overlaps the compiling instead of following it.
// Once a stop signal is caught, no more is written.
class filesink final : public sink {
 public:
  explicit filesink(std::FILE* f, bool writeout = false) : f_(f), writeout_(writeout) {}
  bool write(const unsigned char* p, std::size_t n) override;

 private:
  std::FILE* f_;
  bool writeout_;
  std::uint64_t written_ = 0, out_ = 0;  // bytes written, and those of them sent to the disk
};

// Flushes and closes an output file: false if anything written to it was lost.
bool closechecked(std::FILE* f);

}  // namespace varnook
