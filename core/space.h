// The memory of a compile at the build's block sizes (sizes.h), and the workspace over it: one
// for each program, kept static, since it is too large for a stack.
#pragma once

#include "core/blocks.h"
#include "core/reader.h"
#include "core/recwriter.h"

namespace varnook {

struct space {
  inspace<> in;
  outspace out;
  workspace work() { return {in.block(), {&out.bytes[0][0], sizeof out.bytes}, outspace::ring}; }
};

}  // namespace varnook
