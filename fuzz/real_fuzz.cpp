// The real conversion of any text is the correctly rounded real of the decimal it reads.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string_view>

#include "core/bitcast.h"
#include "core/convert.h"
#include "fuzz/check.h"
#include "tests/support/exactreal.h"

namespace varnook {

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  std::uint32_t got = bitcast<std::uint32_t>(realconv(text));
  std::uint32_t want = exact::realbits(text);
  if (got != want) std::fprintf(stderr, "got %08X, want %08X\n", got, want);
  CHECK(got == want);
  return 0;
}

}  // namespace varnook
