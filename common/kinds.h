// The three kinds of compiled file, described as data: the pass that compiles them and the
// names under which their fields are shown.
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string_view>

#include "core/pass.h"
#include "core/records.h"

namespace varnook {

struct kind {
  std::string_view tag;                     // cat, pay or shp: also the file name's extension
  std::string_view record;                  // the record type, as in messages
  const pass& compilepass;                  // record size, and the slots in line order
  std::span<const std::string_view> names;  // the field of each slot, by name
  std::optional<field> itemnr;              // the record's number, set by the pass itself
  // Lines always written; a later text line is left out when it and all after it are empty,
  // as those fields are cleared between records.
  std::size_t minlines;
  std::string_view shape;  // what the lines of a record are, for the control file's heading
  std::string_view entry;  // what messages call the lines of one record: item or record
};

extern const kind kinds[3];

// The kind of the given tag (cat, pay or shp), or null.
const kind* bytag(std::string_view tag);

// What follows the last dot of the last part of a path, or empty if it has none.
std::string_view extension(std::string_view path);

// The kind a file's name shows by its extension, without regard to case, or null.
const kind* byname(std::string_view path);

// The kind of the control file a path names (CATALOG.CTL and so on, without regard to case),
// or null.
const kind* byctl(std::string_view path);

}  // namespace varnook
