// The real conversion of any text is the correctly rounded real of the decimal it reads, and so
// is that of the text stretched: one of its bytes repeated 1, 2, 4... or 131,072 times more, so
// that leading zeros, dropped digits and exponents far longer than a line are met too.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

#include "core/convert.h"
#include "fuzz/check.h"
#include "tests/support/exactreal.h"

namespace varnook {

namespace {

void agree(std::string_view text) {
  std::uint32_t got = realfield(text), want = exact::realbits(text);
  if (got != want) std::fprintf(stderr, "got %08X, want %08X\n", got, want);
  CHECK(got == want);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  agree(text);
  if (size >= 2) {  // the first byte picks the byte to repeat, the last how often
    std::size_t at = data[0] % size, times = std::size_t{1} << (data[size - 1] % 18);
    std::string stretched(text.substr(0, at));
    stretched.append(times, text[at]);
    stretched.append(text.substr(at));
    agree(stretched);
  }
  return 0;
}

}  // namespace varnook
