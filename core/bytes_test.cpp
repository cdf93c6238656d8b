/*
 * Checks how sources end: with 0 once the bytes are used up, or with -1 at the place where
 * stepsource is told to fail.
 */
#include "core/bytes.h"

#include <gtest/gtest.h>

#include "tests/support/stepsource.h"

namespace varnook {
namespace {

TEST(sources, givewhatandfailwhereasked) {
  char buf[8];
  stepsource in("abcdef", 4);
  EXPECT_EQ(in.read(buf, 3), 3);
  // One byte is left before the failure at 4, so this read is short and the next one fails.
  EXPECT_EQ(in.read(buf, 3), 1);
  EXPECT_EQ(in.read(buf, 3), -1);
  memsource whole("ab");
  EXPECT_EQ(whole.read(buf, 8), 2);
  EXPECT_EQ(whole.read(buf, 8), 0);
  stepsource trickle("abcde", stepsource::npos, 2);
  EXPECT_EQ(trickle.read(buf, 8), 2);
  EXPECT_EQ(trickle.read(buf, 8), 2);
  EXPECT_EQ(trickle.read(buf, 8), 1);
  EXPECT_EQ(trickle.read(buf, 8), 0);
}

}  // namespace
}  // namespace varnook
