#include "common/memcompile.h"

#include "core/space.h"

namespace varnook {

// Kept static: a program that compiles in memory does so on one thread at a time.
workspace defaultworkspace() {
  static space s;
  return s.work();
}

}  // namespace varnook
