// The three forms of what --diff found: text for the operator, CSV and JSON for scripts.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "common/forms.h"
#include "common/kinds.h"

namespace varnook {

enum class diffform { text, csv, json };

// How the items of the new file stand to those of the old.
struct tally {
  std::uint64_t same = 0, changed = 0, removed = 0, added = 0;
  std::uint64_t renumbered = 0;  // of the items the same, those at another place
};

// Whether the shop would see the files differ: an item changed, removed, added or renumbered.
inline bool differ(const tally& t) { return t.changed + t.removed + t.added + t.renumbered > 0; }

// One item that is not the same in both files, or a run of items the same but renumbered.
struct itemchange {
  enum { changed, removed, added, renumbered } what;
  std::uint64_t was, now;  // its number in the old file and in the new, from 1; 0 if not there
  const unsigned char *oldrec, *newrec;  // its records, null where it is not there (renumbered)
  std::vector<std::size_t> fields;       // of a changed item: the columns (see columns) that differ
  std::uint64_t count = 1;               // of a run renumbered: its items, was and now the first
};

// What opens the diff of old and now; a CSV's in the given form of CSV.
std::string opening(diffform f, const kind& k, std::string_view old, std::string_view now,
                    csvform form = csvform::plain);

// One item's change; first when no item came before it.
std::string shown(diffform f, const kind& k, const itemchange& c, bool first,
                  csvform form = csvform::plain);

// What closes the diff.
std::string closing(diffform f, const tally& t);

}  // namespace varnook
