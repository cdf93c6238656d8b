// The records of a compiled file read a batch at a time, each batch with the lines of a control
// file that its records are made into: on a thread of their own where the platform gives one, a
// few batches ahead of the compiler that reads the lines back; in line otherwise, as the
// compiler asks for them. Either way the same batches, with the same lines.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "common/kinds.h"
#include "common/realchars.h"
#include "common/walk.h"
#include "core/bytes.h"
#include "platform/platform.h"
#include "platform/threaded.h"
#include "vdump/ctl.h"

namespace varnook {

struct batch {
  std::unique_ptr<unsigned char[]> recs;  // whole records, then part of one read behind them
  std::size_t n = 0;                      // whole records with their lines
  std::unique_ptr<char[]> lines;          // theirs, behind the heading in the first batch
  std::size_t len = 0;                    // bytes of them
  std::string_view text() const { return {lines.get(), len}; }
};

class linebatches {
 public:
  // Batches made and not yet let go of, at most: more than the records the compiler gathers
  // before it gives them back, and those of the lines it has read meanwhile, ever take.
  static constexpr std::size_t kept = 8;

  linebatches(const kind& k, source& in, std::string heading, threading t = {});
  ~linebatches() { stop(); }
  linebatches(const linebatches&) = delete;
  linebatches& operator=(const linebatches&) = delete;

  // Batch s (from 0, each once, in order), waiting for it to be made; null when there is none:
  // the file ended, or a read failed, or a record that no lines give ended it before. Batches
  // below s - kept + 1 must have been let go of.
  const batch* take(std::uint64_t s);
  // Lets the oldest batch not let go of be made again.
  void letgo();
  // Makes no more batches, and waits for the thread to end.
  void stop();

  // Once take has given null, or after stop: how the reading ended.
  std::uint64_t count() const { return count_; }    // whole records read
  std::size_t partial() const { return partial_; }  // bytes after the last whole record
  bool failed() const { return r_.failed; }         // a read failed
  bool toolarge() const { return r_.toolarge; }     // more than maxfilebytes
  std::optional<refusal> no;                        // the first record no lines give

 private:
  void make(batch& b);  // the next batch, into b
  void run();           // the thread: makes batches until the last, or stop

  const kind& k_;
  source& in_;
  std::string heading_;
  bool headed_ = false;    // the heading is in a batch
  const std::size_t cap_;  // bytes of records in a batch, a whole number of records
  batch slots_[kept];
  std::unique_ptr<unsigned char[]> carry_;  // part of a record read behind the last batch's
  std::size_t carried_ = 0;
  std::unique_ptr<realspellings> spelt_;  // 256 KiB: not on a stack
  boundedread r_;
  std::uint64_t count_ = 0;
  std::size_t partial_ = 0;
  // Shared with the thread once it runs, under m_.
  std::mutex m_;
  std::condition_variable cv_;          // only one side ever waits on it at a time
  std::uint64_t made_ = 0, freed_ = 0;  // batches made, and let go of
  bool last_ = false;                   // the last batch is made
  bool quit_ = false;                   // stop was called
  platform::thread* thread_ = nullptr;
};

}  // namespace varnook
