// Generated control files for tests that need many blocks of input and output.
#pragma once

#include <string>

namespace varnook {

// A catalog of 12,000 items of 5 to 10 lines (about 1.3 MB); with overlongat, item overlongat
// (from 0) is over-long.
inline std::string bigcatalog(int overlongat = -1) {
  std::string bytes;
  for (int i = 0; i < 12000; ++i) {
    bytes += "Tools\nSwift no. " + std::to_string(i) + "\n" + std::to_string(i % 97) + ".5\n1.8\n";
    for (int note = 0; note < 1 + i % 6; ++note) bytes += std::string(10 + i % 50, 'n') + "\n";
    if (i == overlongat)
      for (int note = 0; note < 6; ++note) bytes += "more\n";
    bytes += "&\n";
  }
  return bytes;
}

}  // namespace varnook
