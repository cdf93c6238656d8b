// Compiling a control file in memory, for tests.
#pragma once

#include <string>
#include <vector>

#include "reader.h"

// The records that compiling text with pass p writes, from a zeroed working record.
inline std::string compiled(const pass& p, const std::string& text) {
  memsource in(text);
  memsink out;
  std::vector<unsigned char> rec(p.size);
  compile(in, out, p, rec.data());
  return out.bytes;
}
