// Compiling a control file in memory, for tests.
#pragma once

#include <string>

#include "common/memcompile.h"

namespace varnook {

// The records that compiling text with pass p writes, from a zeroed working record.
inline std::string compiled(const pass& p, const std::string& text) {
  return compilemem(p, text).records;
}

}  // namespace varnook
