/*
 * Converts between UTF-8 bytes and code points: decode takes the length from the lead byte,
 * gathers six bits from each following byte and then checks the value, while pututf8 goes the
 * other way without checks.
 */
#include "common/utf8.h"

namespace varnook {

long decode(std::string_view s, std::size_t& at) {
  auto byte = [&](std::size_t i) { return static_cast<unsigned char>(s[i]); };
  const unsigned char lead = byte(at);
  // The bytes that follow the lead, and the least code point that needs that many.
  const std::size_t more = lead < 0x80                    ? 0
                           : lead >= 0xC2 && lead <= 0xDF ? 1
                           : lead >= 0xE0 && lead <= 0xEF ? 2
                           : lead >= 0xF0 && lead <= 0xF4 ? 3
                                                          : 4;
  static constexpr long least[] = {0, 0x80, 0x800, 0x10000};
  // Must come before least is indexed, which has no entry for 4.
  if (more == 4) return ++at, -1;
  // The mask keeps the lead's value bits: 0x1F, 0x0F or 0x07 for one, two or three following
  // bytes.
  long cp = more == 0 ? lead : lead & (0x3F >> more);
  for (std::size_t i = 1; i <= more; ++i) {
    if (at + i >= s.size() || (byte(at + i) & 0xC0) != 0x80) return ++at, -1;
    cp = cp << 6 | (byte(at + i) & 0x3F);
  }
  // Well-shaped bytes can still hold a bad value: E0 80 80 gives 0, below the 0x800 that three
  // bytes need.
  if (cp < least[more] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return ++at, -1;
  at += more + 1;
  return cp;
}

void pututf8(std::string& out, long cp) {
  auto b = [&](long v) { out += static_cast<char>(v); };
  if (cp < 0x80) {
    b(cp);
  } else if (cp < 0x800) {
    b(0xC0 | cp >> 6);
    b(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    b(0xE0 | cp >> 12);
    b(0x80 | (cp >> 6 & 0x3F));
    b(0x80 | (cp & 0x3F));
  } else {
    b(0xF0 | cp >> 18);
    b(0x80 | (cp >> 12 & 0x3F));
    b(0x80 | (cp >> 6 & 0x3F));
    b(0x80 | (cp & 0x3F));
  }
}

}  // namespace varnook
