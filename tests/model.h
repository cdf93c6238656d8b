// What a control file compiles to, worked out line by line from its bytes on their own: the
// number of records written and whether an item had more data lines than its slots.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

struct outline {
  std::uint64_t count;
  bool overlong;
};

inline outline model(std::string_view bytes, std::size_t slots) {
  bytes = bytes.substr(0, bytes.find('\x1a'));  // nothing behind a Ctrl-Z counts
  outline o{0, false};
  std::size_t data = 0;  // data lines of the open item
  while (!bytes.empty()) {
    std::size_t lf = bytes.find('\n');
    std::string_view line = bytes.substr(0, lf);
    bytes.remove_prefix(lf == bytes.npos ? bytes.size() : lf + 1);
    std::size_t first = line.find_first_not_of('\r');
    if (first == line.npos && lf == bytes.npos) break;  // carriage returns alone at the end
    char c = first == line.npos ? '\0' : line[first];
    if (c == '&') {
      o.count += data > 0;
      data = 0;
    } else if (c != '*' && c != ';') {
      if (data == slots) {
        o.overlong = true;
        break;
      }
      ++data;
    }
  }
  return o;
}
