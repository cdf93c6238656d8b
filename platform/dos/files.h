// A control file and an output file on DOS, as the compile passes read and write them.
#pragma once

#include "int21.h"
#include "io.h"

// Reads an open DOS file; the caller keeps and closes the handle.
class dossource final : public source {
 public:
  explicit dossource(int handle) : h_(handle) {}
  std::ptrdiff_t read(char* buf, std::size_t n) override;

 private:
  int h_;
};

// Writes to an open DOS file; the caller keeps and closes the handle. A write that DOS takes
// only in part (a full disk) fails.
class dossink final : public sink {
 public:
  explicit dossink(int handle) : h_(handle) {}
  bool write(const unsigned char* p, std::size_t n) override;

 private:
  int h_;
};

// Writes all n bytes at p to handle, in as many calls as DOS needs and none of 0 bytes: false
// if DOS refused or took fewer.
bool writeall(int handle, const void* p, std::size_t n);
