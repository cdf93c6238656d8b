/*
 * Turns the fields of a compiled record back into text, each by its slot's conversion, with reals
 * spelled by realtext.
 */
#include "common/fields.h"

#include <charconv>
#include <cstdio>
#include <string_view>

#include "common/realchars.h"
#include "core/bitcast.h"
#include "core/realbits.h"

namespace varnook {

bool oddnan(std::uint32_t bits) {
  // Clearing the sign lets one comparison cover both quiet NaNs.
  return realbits::isnan(bits) && (bits & ~realbits::sign) != realbits::quietnan;
}

std::string realtext(std::uint32_t bits) {
  std::string sign = bits & realbits::sign ? "-" : "+";
  if (realbits::isinf(bits)) return sign += realbits::infword;
  // Comes before the plain NaN test, which would also match and lose the bits. The hex digits
  // carry the sign.
  if (oddnan(bits)) {
    char hex[24];
    std::snprintf(hex, sizeof hex, "NAN(0x%08X)", static_cast<unsigned>(bits));
    return hex;
  }
  if (realbits::isnan(bits)) return sign += realbits::nanword;
  return realchars(bitcast<float>(bits));
}

std::string value(const unsigned char* rec, const target& s) {
  std::string out;
  putvalue(out, rec, s);
  return out;
}

void putvalue(std::string& out, const unsigned char* rec, const target& s) {
  switch (s.how) {
    case conv::text:
      out += fieldtext(rec, s.f);
      return;
    case conv::real:
      out += realtext(decodefixed32(rec + s.f.off));
      return;
    case conv::integer: {
      // The longest 16-bit integer, -32768, takes six characters, so to_chars has room for any
      // value.
      char digits[8];
      out.append(digits, std::to_chars(digits, digits + sizeof digits,
                                       static_cast<std::int16_t>(decodefixed16(rec + s.f.off)))
                             .ptr);
      return;
    }
  }
}

}  // namespace varnook
