// Threads, on the platforms that have them.
#include <system_error>
#include <utility>

#include "platform/platform.h"

namespace varnook::platform {

bool startthread(std::thread& t, std::function<void()> f) {
  try {
    t = std::thread(std::move(f));
  } catch (const std::system_error&) {
    return false;  // at the system's process limit
  }
  return true;
}

}  // namespace varnook::platform
