// The memory of a compile in memory, exactly as vcompile compiles a file: for vdump's proofs and
// diffs and vcheck's reading of a control file.
#pragma once

#include "core/reader.h"

namespace varnook {

// A workspace of the default sizes, the same one on each call: for one thread at a time.
workspace defaultworkspace();

}  // namespace varnook
