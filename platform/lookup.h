// Files named as vcompile finds names: in the folder given, without regard to case.
#pragma once

#include <string>
#include <vector>

namespace varnook {

struct found {
  std::string path;                 // the one vcompile reads; empty when there is none
  std::vector<std::string> others;  // the other entries there of that name in another case
};

// The entry that given names, found as vcompile finds its files: of the entries of given's
// folder whose name is given's without regard to ASCII case, the lower-case one first, then the
// upper-case one, then the first in byte order; given itself where the folder cannot be read
// and it exists. The folder keeps the spelling of given.
found lookup(const std::string& given);

}  // namespace varnook
