#include "platform/dos/files.h"

#include "platform/dos/int21.h"

namespace varnook::dos {

namespace {

// The most bytes asked of DOS in one call: its count is 16 bits.
constexpr std::size_t most = 0x8000;

}  // namespace

std::ptrdiff_t filesource::read(char* buf, std::size_t n) {
  return dos::read(h_, buf, static_cast<std::uint16_t>(n < most ? n : most));
}

bool filesink::write(const unsigned char* p, std::size_t n) { return writeall(h_, p, n); }

bool writeall(int handle, const void* p, std::size_t n) {
  const char* at = static_cast<const char*>(p);
  while (n > 0) {
    auto ask = static_cast<std::uint16_t>(n < most ? n : most);
    if (write(handle, at, ask) != ask) return false;
    at += ask;
    n -= ask;
  }
  return true;
}

}  // namespace varnook::dos
