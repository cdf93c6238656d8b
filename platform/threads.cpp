// Threads through the standard library, where the system has no signal to keep from them
// (Windows).
#include <new>
#include <system_error>
#include <thread>

#include "platform/platform.h"

namespace varnook::platform {

struct thread {
  std::thread t;
};

thread* startthread(void (*run)(void*), void* arg) {
  auto* t = new (std::nothrow) thread;
  if (!t) return nullptr;
  try {
    t->t = std::thread(run, arg);
  } catch (const std::system_error&) {
    delete t;
    return nullptr;  // at the system's process limit
  }
  return t;
}

void jointhread(thread* t) {
  t->t.join();
  delete t;
}

}  // namespace varnook::platform
