// The names a sheet's header row may give each field: the field's own name, and the plain
// English words an operator writes for it.
#pragma once

#include <cstddef>
#include <span>
#include <string_view>

#include "common/kinds.h"

namespace varnook {

struct alias {
  std::string_view kindtag;  // cat, pay or shp
  std::string_view word;     // as a header may write it, matched without regard to case
  std::string_view field;    // the field it names
};

// Every word other than a field's own name that names a field, for the manual's list too.
extern const std::span<const alias> aliases;

// The slot of k whose field name names, without regard to case, by its own name or by a word
// of aliases; k.names.size() when none is.
std::size_t fieldnamed(const kind& k, std::string_view name);

}  // namespace varnook
