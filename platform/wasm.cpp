// WebAssembly in a browser page (varnook.html): files in memory (unixfiles.cpp), one program at
// a time, no thread, no signal and no other process that could share the folder.
#include <cstdlib>

#include "platform/platform.h"

namespace varnook::platform {

// The page runs one program at a time, each in a folder of its own.
lockgot lockfolder(onwait) { return lockgot::nosuchlock; }

lockgot lockfile(std::FILE*, onwait) { return lockgot::nosuchlock; }

void catchstops() {}

void removeonstop(const char*) {}

int stopsignal() { return 0; }

void endby(int sig) { std::_Exit(128 + sig); }

bool writeout(std::FILE*, std::uint64_t, std::uint64_t) { return true; }

unsigned cpus() { return 1; }

// Built without threads: none can start, and a refusal could not be caught (exceptions are off),
// so none is ever asked of the system. The record writer writes every block in line.
thread* startthread(void (*)(void*), void*) { return nullptr; }

void jointhread(thread*) {}

bool binaryout() { return true; }

}  // namespace varnook::platform
