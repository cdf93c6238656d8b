#include "platform/stops.h"

#include <atomic>

#include "platform/platform.h"

namespace varnook::platform {

namespace {

// Read on the writing thread too: an atomic that needs no lock, as a signal handler may use.
std::atomic<int> caught = 0;
static_assert(std::atomic<int>::is_always_lock_free);

}  // namespace

extern "C" void onstop(int sig) { caught = sig; }

int stopsignal() { return caught; }

}  // namespace varnook::platform
