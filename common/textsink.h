// Where the text the programs make goes, a piece at a time: standard output, a new file that
// replaces its target when whole, a string.
#pragma once

#include <string_view>

namespace varnook {

class textsink {
 public:
  virtual ~textsink() = default;
  // Writes s: false if it could not all be written, after which nothing more need be put.
  virtual bool put(std::string_view s) = 0;
};

}  // namespace varnook
