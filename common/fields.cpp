#include "common/fields.h"

#include <algorithm>
#include <bit>
#include <charconv>
#include <cstdio>
#include <string_view>

namespace varnook {

namespace {

constexpr std::uint32_t negbit = 0x80000000u, expbits = 0x7F800000u, quietnan = 0x7FC00000u;

bool isnan(std::uint32_t bits) {
  return (bits & expbits) == expbits && (bits & ~negbit) != expbits;
}

}  // namespace

bool oddnan(std::uint32_t bits) { return isnan(bits) && (bits & ~negbit) != quietnan; }

std::string realtext(std::uint32_t bits) {
  const char* sign = bits & negbit ? "-" : "+";
  if ((bits & ~negbit) == expbits) return std::string(sign) += "INF";
  if (oddnan(bits)) {
    char hex[24];
    std::snprintf(hex, sizeof hex, "NAN(0x%08X)", static_cast<unsigned>(bits));
    return hex;
  }
  if (isnan(bits)) return std::string(sign) += "NAN";
  char buf[32];
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, std::bit_cast<float>(bits));
  return {buf, end};
}

std::string value(const unsigned char* rec, const target& s) {
  const unsigned char* at = rec + s.f.off;
  switch (s.how) {
    case conv::text:
      return {at, std::find(at, at + s.f.width, 0)};
    case conv::real:
      return realtext(decodefixed32(at));
    case conv::integer:
      return std::to_string(static_cast<std::int16_t>(decodefixed16(at)));
  }
  return {};
}

}  // namespace varnook
