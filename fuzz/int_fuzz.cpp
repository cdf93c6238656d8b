// The integer conversion of any text keeps the low 16 bits of the decimal integer it reads.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "core/convert.h"
#include "fuzz/check.h"

namespace varnook {

namespace {

// The integer at the start of s modulo 2^16, worked out digit by digit.
std::uint16_t low16(std::string_view s) {
  std::size_t i = s.find_first_not_of(" \t\n\v\f\r");
  if (i == s.npos) return 0;
  bool neg = s[i] == '-';
  i += s[i] == '-' || s[i] == '+';
  unsigned v = 0;
  for (; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i)
    v = (v * 10 + static_cast<unsigned>(s[i] - '0')) % 65536;
  return static_cast<std::uint16_t>(neg ? (65536 - v) % 65536 : v);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  CHECK(static_cast<std::uint16_t>(intconv(text)) == low16(text));
  return 0;
}

}  // namespace varnook
