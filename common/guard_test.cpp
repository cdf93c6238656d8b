#include "common/guard.h"

#include <gtest/gtest.h>

#include <new>

namespace varnook {

namespace {

int runs(int argc, char**) { return argc; }
int runsout(int, char**) { throw std::bad_alloc(); }

TEST(guard, saysmemoryrunningoutwiththegivenstatus) {
#ifdef __EMSCRIPTEN__
  // The page's build catches no exception: memory running out there ends the program, which the
  // page's worker reports as a run that stopped.
  GTEST_SKIP() << "no exception is caught in the WebAssembly build";
#endif
  EXPECT_EQ(guard("vtest", 7, runs, 3, nullptr), 3);
  testing::internal::CaptureStderr();
  const int status = guard("vtest", 7, runsout, 1, nullptr);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "vtest: out of memory\n");
  EXPECT_EQ(status, 7);
}

}  // namespace

}  // namespace varnook
