#include "common/fields.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>

#include "core/bitcast.h"
#include "core/convert.h"

namespace varnook {

namespace {

TEST(realtext, spellseveryclassofreal) {
  struct {
    std::uint32_t bits;
    const char* want;
  } cases[] = {
      {bitcast<std::uint32_t>(12.5f), "12.5"},
      {bitcast<std::uint32_t>(0.1f), "0.1"},
      {bitcast<std::uint32_t>(1e20f), "1e+20"},
      {0x00000000u, "0"},
      {0x80000000u, "-0"},
      {0x00000001u, "1e-45"},
      {0x7F7FFFFFu, "3.4028235e+38"},
      {0x7F800000u, "+INF"},
      {0xFF800000u, "-INF"},
      {0x7FC00000u, "+NAN"},
      {0xFFC00000u, "-NAN"},
      {0x7F800001u, "NAN(0x7F800001)"},
      {0xFFC00001u, "NAN(0xFFC00001)"},
  };
  for (const auto& c : cases) EXPECT_EQ(realtext(c.bits), c.want) << std::hex << c.bits;
}

// The compiler's real conversion reads every spelling back to the same bits: a sweep of
// every sign and exponent with the mantissas at their edges and many between.
TEST(realtext, readsbacktothesamebits) {
  std::mt19937 r(1);
  for (std::uint32_t top = 0; top < 512; ++top) {
    if ((top & 0xFF) == 0xFF) continue;  // infinities and NaNs: spelled by name above
    for (int i = 0; i < 600; ++i) {
      std::uint32_t m = i == 0 ? 0 : i == 1 ? 1 : i == 2 ? 0x7FFFFF : r() & 0x7FFFFF;
      std::uint32_t bits = top << 23 | m;
      ASSERT_EQ(bitcast<std::uint32_t>(realconv(realtext(bits))), bits) << realtext(bits);
    }
  }
  for (std::uint32_t bits : {0x7F800000u, 0xFF800000u, 0x7FC00000u, 0xFFC00000u})
    EXPECT_EQ(bitcast<std::uint32_t>(realconv(realtext(bits))), bits) << realtext(bits);
}

}  // namespace

}  // namespace varnook
