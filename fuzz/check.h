// Stops a fuzz run with a message when a property of the compiler does not hold.
#pragma once

#include <cstdio>
#include <cstdlib>

namespace varnook {

#define CHECK(cond)                                                           \
  do {                                                                        \
    if (!(cond)) {                                                            \
      std::fprintf(stderr, "%s:%d: failed: %s\n", __FILE__, __LINE__, #cond); \
      std::abort();                                                           \
    }                                                                         \
  } while (0)

}  // namespace varnook
