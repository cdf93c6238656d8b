// The stop flag of the ports whose programs can be stopped by a signal (posix.cpp, windows.cpp):
// their handlers set it, and stopsignal reads it.
#pragma once

namespace varnook::platform {

// Records sig as the stop signal caught: all that a signal handler does.
extern "C" void onstop(int sig);

}  // namespace varnook::platform
