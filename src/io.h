// The files of a pass: where control-file bytes come from, where records go, and how the
// files are found in the current directory without regard to the case of their names.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

// A source of control-file bytes: a file, or memory in tests and fuzzers.
class source {
 public:
  virtual ~source() = default;
  // Reads up to n bytes into buf: returns how many, 0 at the end, or -1 on a read error.
  virtual std::ptrdiff_t read(char* buf, std::size_t n) = 0;
};

// A destination for compiled records.
class sink {
 public:
  virtual ~sink() = default;
  // Writes n bytes from p: returns false if they could not all be written.
  virtual bool write(const unsigned char* p, std::size_t n) = 0;
};

// Reads an open file; the caller keeps and closes it.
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
class filesink final : public sink {
 public:
  explicit filesink(std::FILE* f, bool writeout = false) : f_(f), writeout_(writeout) {}
  bool write(const unsigned char* p, std::size_t n) override;

 private:
  std::FILE* f_;
  bool writeout_;
  std::uint64_t written_ = 0, out_ = 0;  // bytes written, and those of them sent to the disk
};

// Bytes in memory, at most step of them a read; read fails once failat bytes have been given,
// if failat is set.
class memsource final : public source {
 public:
  explicit memsource(std::string_view bytes, std::size_t failat = npos, std::size_t step = npos)
      : bytes_(bytes), failat_(failat), step_(step) {}
  std::ptrdiff_t read(char* buf, std::size_t n) override;
  static constexpr std::size_t npos = static_cast<std::size_t>(-1);

 private:
  std::string_view bytes_;
  std::size_t at_ = 0, failat_, step_;
};

// Collects what is written in memory.
class memsink final : public sink {
 public:
  bool write(const unsigned char* p, std::size_t n) override;
  std::string bytes;
};

// True when a and b are the same name without regard to ASCII case.
bool samename(std::string_view a, std::string_view b);

// The entry of the current directory whose name is upper without regard to ASCII case:
// the lower-case name first, then the upper-case name, then the first in byte order.
// Empty when there is none.
std::string findname(std::string_view upper);

// True when the entries named a and b both exist and are the same file, links followed.
bool samefile(const std::string& a, const std::string& b);

// Flushes and closes an output file: false if anything written to it was lost.
bool closeout(std::FILE* f);
