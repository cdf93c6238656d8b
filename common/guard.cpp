/*
 * Runs a program and turns running out of memory into a message and the caller's exit code.
 */
#include "common/guard.h"

#include <cstdio>
#include <new>

namespace varnook {

int guard(const char* program, int nomemory, int (*run)(int argc, char** argv), int argc,
          char** argv) {
  try {
    return run(argc, argv);
  } catch (const std::bad_alloc&) {
    // Sends out buffered output before the message.
    std::fflush(stdout);
    std::fputs(program, stderr);
    std::fputs(": out of memory\n", stderr);
    return nomemory;
  }
}

}  // namespace varnook
