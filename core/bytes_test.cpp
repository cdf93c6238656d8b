/*
 * Checks short reads, the end and the failure of a memory source.
 */
#include "core/bytes.h"

#include <gtest/gtest.h>

namespace varnook {
namespace {

TEST(memsource, failswhereasked) {
  char buf[8];
  memsource in("abcdef", 4);
  EXPECT_EQ(in.read(buf, 3), 3);
  // 4 - 3 leaves one byte; the failure waits for the next read.
  EXPECT_EQ(in.read(buf, 3), 1);
  EXPECT_EQ(in.read(buf, 3), -1);
  memsource whole("ab");
  EXPECT_EQ(whole.read(buf, 8), 2);
  EXPECT_EQ(whole.read(buf, 8), 0);
  memsource trickle("abcde", memsource::npos, 2);
  EXPECT_EQ(trickle.read(buf, 8), 2);
  EXPECT_EQ(trickle.read(buf, 8), 2);
  // 5 - 2 - 2 leaves one, below the step.
  EXPECT_EQ(trickle.read(buf, 8), 1);
  EXPECT_EQ(trickle.read(buf, 8), 0);
}

}  // namespace
}  // namespace varnook
