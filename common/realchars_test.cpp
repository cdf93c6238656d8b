#include "common/realchars.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "core/bitcast.h"

namespace varnook {
namespace {

// The texts that the shop's reals are shown with, whichever way realchars takes.
TEST(realchars, writestheshortesttextthatreadsback) {
  struct {
    float v;
    const char* want;
  } cases[] = {
      {0.0f, "0"},
      {-0.0f, "-0"},
      {6.95f, "6.95"},
      {0.25f, "0.25"},
      {-3.25f, "-3.25"},
      {1500.0f, "1500"},
      {3e6f, "3e+06"},  // shorter than 3000000
      {1e10f, "1e+10"},
      {1.5e-7f, "1.5e-07"},
      {0.001f, "0.001"},
      {123456792.0f, "123456792"},
      {16777217.0f, "16777216"},
      {std::numeric_limits<float>::max(), "3.4028235e+38"},
      {std::numeric_limits<float>::denorm_min(), "1e-45"},
      {std::numeric_limits<float>::min(), "1.1754944e-38"},
      {240823472.0f, "240823472"},            // a whole number gets all of its digits
      {-1.00000075e-36f, "-1.00000075e-36"},  // as long as any is
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ownrealchars(c.v), c.want) << c.want;
    EXPECT_EQ(realchars(c.v), c.want) << c.want;
    char room[realcharsmost];
    EXPECT_EQ(std::string(room, putrealchars(room, c.v)), c.want) << c.want;
  }
}

// The glance is never wrong, and sees the texts of the shop's prices at their own lengths (a
// whole number's at one more, the room of a point).
TEST(realchars, tellsatextthatisnolongerthanasked) {
  for (float v : {6.95f, 0.25f, -3.25f, 1391.23f, 0.001f, 99.99f, 0.7f, 8388607.5f, 1500.0f}) {
    const std::size_t n = realchars(v).size() + (v == static_cast<int>(v) ? 1 : 0);
    EXPECT_TRUE(realcharswithin(v, n)) << v;
    EXPECT_FALSE(realcharswithin(v, n - 1)) << v;
  }
  std::mt19937 r(31);
  for (int i = 0; i < 200000; ++i) {
    float v = bitcast<float>(static_cast<std::uint32_t>(r()));
    if (i % 2) v = static_cast<float>(r() % 10000000) / (i % 4 == 1 ? 1000.0f : 100.0f);
    if (!std::isfinite(v)) continue;
    const std::size_t n = realchars(v).size();
    for (std::size_t k = 0; k <= 16; ++k) {
      if (realcharswithin(v, k)) {
        ASSERT_LE(n, k) << realchars(v) << " within " << k;
      }
    }
  }
}

// The project's own way agrees with the C++ library's wherever the library has one, on reals of
// every magnitude and on whole numbers, where the library writes each digit.
TEST(realchars, ownagreeswiththestandardlibrary) {
  std::mt19937 r(23);
  for (int i = 0; i < 200000; ++i) {
    float v = bitcast<float>(static_cast<std::uint32_t>(r()));
    if (i % 2) v = static_cast<float>(r() % 100000000) / (i % 4 == 1 ? 1.0f : 100.0f);
    if (!std::isfinite(v)) continue;
    std::string own = ownrealchars(v);
    ASSERT_EQ(std::strtof(own.c_str(), nullptr), v) << own;
#if defined(VARNOOK_STD_REALCHARS)
    char buf[32];
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v);
    ASSERT_EQ(own, std::string(buf, end));
#endif
  }
}

// A kept text is the real's own, however the reals follow one another: again at once, after
// others that take its place in the table, and for texts too long to keep.
TEST(realspellings, givesthetextrealcharsgives) {
  auto spellings = std::make_unique<realspellings>();
  auto check = [&](float v) {
    char got[realcharsmost];
    ASSERT_EQ(std::string(got, spellings->put(got, v)), realchars(v)) << realchars(v);
  };
  for (float v : {6.95f, 6.95f, -6.95f, 0.0f, -0.0f, 1e10f, 1.17549435e-38f, -3.4028235e+38f,
                  1.17549435e-38f, 123456792.0f, 0.25f, 6.95f})
    check(v);
  std::mt19937 r(7);
  std::vector<float> seen;  // far more reals than the table holds, each met again later
  for (int i = 0; i < 100000; ++i) {
    const float v = i % 3 == 0 && !seen.empty()
                        ? seen[r() % seen.size()]
                        : static_cast<float>(r() % 200000) / (i % 2 ? 100.0f : 7.0f);
    seen.push_back(v);
    check(v);
  }
}

// The quick way for reals of few decimals gives what the slow ways give: on prices and weights
// of up to four decimals, either sign, and the reals beside the powers of two, where the gap
// below is half the gap above.
TEST(realchars, quickagreeswiththeslowways) {
  std::vector<float> reals;
  std::mt19937 r(34);
  for (int i = 0; i < 100000; ++i) {
    const float v =
        static_cast<float>(r() % 100000000) / std::pow(10.0f, static_cast<float>(i % 5));
    reals.push_back(i % 3 ? v : -v);
  }
  for (int e = -14; e <= 24; ++e) {
    const float p = std::ldexp(1.0f, e);
    reals.insert(reals.end(), {p, std::nextafter(p, 0.0f), std::nextafter(p, 1e30f)});
  }
  for (float v : reals) {
    ASSERT_EQ(realchars(v), ownrealchars(v)) << ownrealchars(v);
#if defined(VARNOOK_STD_REALCHARS)
    char buf[32];
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v);
    ASSERT_EQ(realchars(v), std::string(buf, end));
#endif
  }
}

}  // namespace
}  // namespace varnook
