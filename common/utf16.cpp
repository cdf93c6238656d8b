/*
 * Joins two bytes into a unit, and a high and a low surrogate into one code point.
 */
#include "common/utf16.h"

namespace varnook {

long decode16(std::string_view s, std::size_t& at, bool le) {
  auto unit = [&](std::size_t i) -> long {
    if (i + 1 >= s.size()) return -1;
    long a = static_cast<unsigned char>(s[i]), b = static_cast<unsigned char>(s[i + 1]);
    return le ? a | b << 8 : a << 8 | b;
  };
  long u = unit(at);
  at += 2;
  if (u < 0xD800 || u > 0xDFFF) return u;
  long v = unit(at);
  if (u > 0xDBFF || v < 0xDC00 || v > 0xDFFF) return -1;
  at += 2;
  // D83D DE00 gives 0x10000 + 0xF400 + 0x200, which is 0x1F600.
  return 0x10000 + ((u - 0xD800) << 10) + (v - 0xDC00);
}

}  // namespace varnook
