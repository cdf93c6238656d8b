#include "common/memcompile.h"

#include "core/blocks.h"
#include "core/recwriter.h"

namespace varnook {
namespace {

// Kept static: a compile's buffers are too large for a stack, and a program that compiles in
// memory does so on one thread at a time.
struct space {
  inspace<> in;
  outspace out;
};
space& shared() {
  static space s;
  return s;
}

}  // namespace

workspace defaultworkspace() {
  space& s = shared();
  return {s.in.block(), {&s.out.bytes[0][0], sizeof s.out.bytes}, outspace::ring};
}

}  // namespace varnook
