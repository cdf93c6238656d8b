#include "common/fields.h"

#include <cstdio>
#include <string_view>

#include "common/realchars.h"
#include "core/bitcast.h"
#include "core/realbits.h"

namespace varnook {

bool oddnan(std::uint32_t bits) {
  return realbits::isnan(bits) && (bits & ~realbits::sign) != realbits::quietnan;
}

std::string realtext(std::uint32_t bits) {
  std::string sign = bits & realbits::sign ? "-" : "+";
  if (realbits::isinf(bits)) return sign += realbits::infword;
  if (oddnan(bits)) {
    char hex[24];
    std::snprintf(hex, sizeof hex, "NAN(0x%08X)", static_cast<unsigned>(bits));
    return hex;
  }
  if (realbits::isnan(bits)) return sign += realbits::nanword;
  return realchars(bitcast<float>(bits));
}

std::string value(const unsigned char* rec, const target& s) {
  const unsigned char* at = rec + s.f.off;
  switch (s.how) {
    case conv::text:
      return std::string(fieldtext(rec, s.f));
    case conv::real:
      return realtext(decodefixed32(at));
    case conv::integer:
      return std::to_string(static_cast<std::int16_t>(decodefixed16(at)));
  }
  return {};
}

}  // namespace varnook
