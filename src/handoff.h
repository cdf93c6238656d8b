// Work on blocks passed between the caller and one thread of its own. The caller owns a ring of
// slots; it gives each slot in turn to the work, and takes it back worked, in the same order.
// Once a run proves long enough to pay for it, the work moves to a thread, so that it overlaps
// the caller's own; until then, when the system refuses a thread, or where the process may run
// on one processor only (a thread there cannot overlap the work, only add switches between
// them), give does it in line.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <functional>
#include <mutex>
#include <thread>

// Starts a thread running f, or throws std::system_error as std::thread does when the system
// has none to give. Tests put one here that refuses.
extern std::thread (*startthread)(std::function<void()> f);

// The processors this process may run on, 0 when unknown. Tests put one here that answers 1.
extern unsigned (*cpus)();

class handoff {
 public:
  // The work on slot s returns false when no slot after s is to be worked; every slot starts
  // worked, ready to be taken.
  handoff(std::size_t slots, std::function<bool(std::size_t s)> work)
      : slots_(slots), work_(std::move(work)), given_(slots), done_(slots) {}
  ~handoff() { finish(); }
  handoff(const handoff&) = delete;
  handoff& operator=(const handoff&) = delete;

  // Waits for the slot given longest ago to be worked, and returns it.
  std::size_t take();
  // Hands the slot taken longest ago to the work; after the work has stopped it comes back
  // unworked.
  void give();
  // Moves the work to a thread, once: false if none could be started or the process may run on
  // one processor only, and the work stays in line.
  bool spawn();
  // True once a work has returned false.
  bool stopped();
  // Waits until every slot given has been worked: false if the work stopped.
  bool finish();

 private:
  void run();  // the thread: works the slots given until finish is called

  const std::size_t slots_;
  const std::function<bool(std::size_t)> work_;
  bool tried_ = false;     // spawn was called
  std::size_t taken_ = 0;  // slots taken since the start, counted as given and done are
  // Shared with the thread once it runs, under m_.
  std::mutex m_;
  std::condition_variable cv_;  // only one side ever waits on it at a time
  std::size_t given_, done_;
  bool stopped_ = false;  // a work returned false
  bool quit_ = false;     // finish was called
  std::thread thread_;
};
