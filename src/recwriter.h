// Records on their way to a sink: gathered into large blocks, each written on a thread of its
// own while the next one fills, so that compiling and the system's copying of records overlap.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <thread>

#include "io.h"

class recwriter {
 public:
  explicit recwriter(sink& out) : out_(out) {}
  ~recwriter();
  recwriter(const recwriter&) = delete;
  recwriter& operator=(const recwriter&) = delete;

  // Adds a record of size bytes: false if a write has failed.
  bool put(const unsigned char* rec, std::size_t size);
  // Writes all the records put and waits until they are written: false if any write failed.
  bool finish();

 private:
  static constexpr std::size_t blocksize = 1 << 18;
  void handoff();  // gives the filling block to the writing thread, started at the first one
  bool wait();     // waits until no block is being written: false if a write has failed
  void drain();    // the writing thread: writes each block handed off until stopped

  sink& out_;
  unsigned char blocks_[2][blocksize];  // held in place: a small file then costs no allocation
  unsigned char* fill_ = blocks_[0];
  std::size_t used_ = 0;
  // Shared with the writing thread, under m_: the block being written (null when idle), and
  // whether every write so far succeeded.
  std::mutex m_;
  std::condition_variable cv_;
  const unsigned char* block_ = nullptr;
  std::size_t blocklen_ = 0;
  bool ok_ = true, stop_ = false;
  std::thread writer_;
};
