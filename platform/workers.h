// Parts of a job read at once on threads of the platform's, the caller's own thread among them.
// Threads are asked for at the first job of more than one part; where the process may run on
// one processor only, or the system refuses a thread, the parts are read on fewer, or in line.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <mutex>

#include "core/spread.h"
#include "platform/platform.h"
#include "platform/threaded.h"

namespace varnook {

class workers final : public spreader {
 public:
  // At most most parts at once.
  explicit workers(std::size_t most, threading t = {});
  ~workers() override;
  workers(const workers&) = delete;
  workers& operator=(const workers&) = delete;

  std::size_t width() override { return width_; }
  void start(job& j, std::size_t n) override;
  void wait() override;

 private:
  void serve();  // a thread: reads parts of each job until the workers end
  // Reads the parts of the job of round until none is left, lock held on entry and return.
  void share(std::unique_lock<std::mutex>& lock);

  const threading t_;
  std::size_t width_;
  bool tried_ = false;  // threads were asked for
  platform::thread* threads_[8] = {};
  std::size_t started_ = 0;
  // Shared with the threads, under m_.
  std::mutex m_;
  std::condition_variable work_, done_;
  job* job_ = nullptr;
  std::size_t n_ = 0, next_ = 0, left_ = 0;  // parts of the job; the next to read; not yet read
  std::uint64_t round_ = 0;                  // jobs begun
  bool quit_ = false;
};

}  // namespace varnook
