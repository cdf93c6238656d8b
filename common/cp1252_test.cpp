#include "common/cp1252.h"

#include <gtest/gtest.h>

namespace varnook {
namespace {

TEST(cp1252, givesthecharacterofeachbyte) {
  struct {
    unsigned char byte;
    long want;
  } cases[] = {
      {'A', 'A'},   {0x80, 0x20AC}, {0x92, 0x2019}, {0x9F, 0x0178},  // ASCII, then 0x80 to 0x9F
      {0xA0, 0xA0}, {0xE9, 0xE9},   {0xFF, 0xFF},                    // as Latin-1 from 0xA0
      {0x81, -1},   {0x8D, -1},     {0x8F, -1},     {0x90, -1},     {0x9D, -1},  // undefined
  };
  for (const auto& c : cases) EXPECT_EQ(cp1252(c.byte), c.want) << int(c.byte);
}

}  // namespace
}  // namespace varnook
