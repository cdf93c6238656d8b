// The walk over the records of a compiled file, the same for every way vdump shows them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "common/kinds.h"
#include "core/records.h"

namespace varnook {

// Calls f(nr, rec) for each whole record of kind k in bytes, nr counting from 1; bytes after
// the last whole record are left out.
template <class F>
void eachrecord(const kind& k, std::string_view bytes, F f) {
  const std::size_t size = k.p.size;
  for (std::size_t at = 0; at + size <= bytes.size(); at += size)
    f(at / size + 1, reinterpret_cast<const unsigned char*>(bytes.data() + at));
}

// The item number that a record of a kind that has one holds.
inline std::int16_t itemnr(const kind& k, const unsigned char* rec) {
  return static_cast<std::int16_t>(decodefixed16(rec + k.itemnr->off));
}

}  // namespace varnook
