// What a control file compiles to, worked out line by line from its bytes on their own: its
// lines, the number of records written, and whether an item had more data lines than its slots.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace varnook {

// The lines of a control file, byte by byte: carriage returns dropped, nothing from a Ctrl-Z on,
// a line's text its first 79 characters up to a NUL, a last line without a line feed kept when
// it has a byte other than a carriage return.
inline std::vector<std::string> modellines(std::string_view bytes) {
  std::vector<std::string> got;
  std::string text;
  bool started = false, cut = false;
  for (char c : bytes.substr(0, bytes.find('\x1a'))) {
    if (c == '\n') {
      got.push_back(text);
      text.clear();
      started = cut = false;
    } else if (c != '\r') {
      started = true;
      cut = cut || c == '\0';
      if (!cut && text.size() < 79) text += c;
    }
  }
  if (started) got.push_back(text);
  return got;
}

struct outline {
  std::uint64_t count;
  bool overlong;
};

inline outline model(std::string_view bytes, std::size_t slots) {
  outline o{0, false};
  std::size_t data = 0;  // data lines of the open item
  for (const std::string& line : modellines(bytes)) {
    char c = line.empty() ? '\0' : line[0];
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

}  // namespace varnook
