// Parts of a job read at once on threads of the platform's, the caller's own thread among them.
// Threads are asked for at the first job of more than one part; where the process may run on
// fewer than three processors, or the system refuses a thread, the parts are read on fewer, or in
// line: on two, the parts' threads would take turns with the writing thread.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>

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
  // Wakes each thread the job needs on its own, so that no thread wakes to find no part left.
  void start(job& j, std::size_t n) override;
  void wait() override;

 private:
  static constexpr std::uint32_t quit = ~std::uint32_t{0};
  struct seat {
    workers* w;
    std::size_t k;
  };
  void serve(std::size_t k);  // thread k: reads parts of each job it is woken for until quit
  void share();               // reads parts of the job until none is left

  const threading t_;
  std::size_t width_;
  bool tried_ = false;  // threads were asked for
  seat seats_[8];
  platform::thread* threads_[8] = {};
  std::size_t started_ = 0;
  std::uint32_t round_ = 0;  // jobs begun, never quit
  // The job: set before its threads are woken, and read only by them until they are done.
  job* job_ = nullptr;
  std::size_t n_ = 0;
  alignas(64) std::atomic<std::size_t> next_{0};    // the next part to read
  alignas(64) std::atomic<std::uint32_t> busy_{0};  // threads woken for the job and not done
  // For each thread, the round it was last woken for, or quit; each on a line of its own.
  struct alignas(64) bell {
    std::atomic<std::uint32_t> round{0};
  } bells_[8];
};

}  // namespace varnook
