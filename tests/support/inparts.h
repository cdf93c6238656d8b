// Compiling in memory in parts, as vcompile compiles a large file on several processors, the
// parts read in line on the caller's thread, the last first, as threads may finish them.
#pragma once

#include <cstddef>
#include <string_view>

#include "core/spread.h"
#include "tests/support/compiled.h"

namespace varnook {

class backwards final : public spreader {
 public:
  explicit backwards(std::size_t width) : width_(width) {}
  std::size_t width() override { return width_; }
  void start(job& j, std::size_t n) override {
    for (std::size_t i = n; i-- > 0;) j.part(i);
  }
  void wait() override {}

 private:
  std::size_t width_;
};

// The sizes of a compile in parts: parts at once, bytes of input a part, records a part's block
// holds (0: a set's share).
struct sizes {
  std::size_t width, in, out;
};

// Compiles text with p in parts of the sizes z, as compilemem does; one thread at a time.
inline compiledmem inparts(const pass& p, std::string_view text, sizes z,
                           std::size_t failat = stepsource::npos,
                           std::size_t step = stepsource::npos) {
  static spreadspace mem;  // too large for a stack
  backwards b(z.width);
  const spreading s{&mem, &b, 1 + z.in % 8, z.width * z.in, z.out * p.size};
  workspace w = defaultworkspace();
  w.spread = &s;
  return compilemem(p, text, w, failat, step);
}

}  // namespace varnook
