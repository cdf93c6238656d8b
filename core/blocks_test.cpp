#include "core/blocks.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>

namespace varnook {
namespace {

// What a chunk holds, worked out byte by byte from its definition.
chunkscan reference(const std::string& b) {
  chunkscan s{0, 0, 0};
  for (std::size_t i = 0; i < chunk; ++i) {
    if (b[i] == '\n') s.lf |= std::uint64_t{1} << i;
    if (b[i] == '\0' || (b[i] == '\r' && b[i + 1] != '\n')) s.odd |= std::uint64_t{1} << i;
    if (b[i] == '\r' && b[i + 1] == '\n') s.crlf |= std::uint64_t{1} << i;
  }
  return s;
}

void expectscans(const std::string& b) {
  ASSERT_EQ(b.size(), chunk + 1);
  chunkscan want = reference(b), fast = scanchunk(b.data()), bytes = scanbytes(b.data());
  EXPECT_EQ(fast.lf, want.lf) << testing::PrintToString(b);
  EXPECT_EQ(fast.odd, want.odd) << testing::PrintToString(b);
  EXPECT_EQ(bytes.lf, want.lf) << testing::PrintToString(b);
  EXPECT_EQ(bytes.odd, want.odd) << testing::PrintToString(b);
  EXPECT_EQ(fast.crlf, want.crlf) << testing::PrintToString(b);
  EXPECT_EQ(bytes.crlf, want.crlf) << testing::PrintToString(b);
}

TEST(chunks, scansfindlinefeedsoddbytesandcarriagereturns) {
  // Each odd or line-ending byte at the places where a vector of 16 starts or ends, and as the
  // byte behind the chunk; 0x8A is a line feed with the high bit set.
  const std::string plain(chunk + 1, 'a');
  const std::string puts[] = {"\n", "\r", "\r\n", std::string(1, '\0'), "\x8a", "\r\r"};
  for (std::size_t at : {0, 1, 14, 15, 16, 17, 31, 32, 47, 48, 62, 63, 64}) {
    for (const std::string& put : puts) {
      std::string b = plain;
      b.replace(at, put.size(), put);
      b.resize(chunk + 1);
      expectscans(b);
    }
  }
  // Random mixtures.
  std::mt19937 gen(5);
  const char pick[] = {'\n', '\r', '\0', 'a', '\x1a', '\x8a'};
  for (int i = 0; i < 20000; ++i) {
    std::string b = plain;
    for (char& c : b)
      if (gen() % 4 == 0) c = pick[gen() % sizeof pick];
    expectscans(b);
  }
}

}  // namespace
}  // namespace varnook
