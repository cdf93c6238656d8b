/*
 * Walks the text a character at a time, copying what prints and escaping the rest byte by byte.
 */
#include "common/shown.h"

#include <cstdio>

#include "common/utf8.h"

namespace varnook {

std::string shown(std::string_view text, std::size_t most) {
  std::string out;
  std::size_t chars = 0;
  for (std::size_t at = 0; at < text.size(); ++chars) {
    // Tested only while text remains, so exactly most characters get no dots.
    if (chars == most) return out += "...";
    const std::size_t from = at;
    const long cp = decode(text, at);
    if (cp == '\\') {
      out += "\\\\";
    } else if (cp < 0x20 || (cp >= 0x7F && cp < 0xA0)) {  // -1 too: a byte that is not UTF-8
      for (std::size_t i = from; i < at; ++i) {
        char hex[8];
        std::snprintf(hex, sizeof hex, "\\x%02X", static_cast<unsigned char>(text[i]));
        out += hex;
      }
    } else {
      out += text.substr(from, at - from);
    }
  }
  return out;
}

// A text has no more characters than bytes, so this limit never cuts.
std::string shownname(std::string_view name) { return shown(name, name.size()); }

}  // namespace varnook
