// Windows.
#include <fcntl.h>
#include <io.h>

#include "platform/platform.h"

namespace varnook::platform {

// Windows has no call that starts a file's disk writes without waiting for them.
bool writeout(std::FILE*, std::uint64_t, std::uint64_t) { return true; }

unsigned cpus() { return std::thread::hardware_concurrency(); }

bool binaryout() { return _setmode(_fileno(stdout), _O_BINARY) != -1; }

}  // namespace varnook::platform
