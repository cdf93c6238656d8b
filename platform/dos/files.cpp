#include "platform/dos/files.h"

#include "platform/dos/int21.h"

// Room for this many bytes in each output, as on a disk that fills up there: a test build sets
// it, since DOSBox's folders never run out of room and its disk images cannot be truncated.
#ifndef VARNOOK_DISKROOM
#define VARNOOK_DISKROOM 0xFFFFFFFFu
#endif

namespace varnook::dos {

namespace {

// The most bytes asked of DOS in one call: its count is 16 bits.
constexpr std::size_t most = 0x8000;

}  // namespace

std::ptrdiff_t filesource::read(char* buf, std::size_t n) {
  return dos::read(h_, buf, static_cast<std::uint16_t>(n < most ? n : most));
}

filesink::filesink(int handle) : h_(handle), room_(VARNOOK_DISKROOM) {}

bool filesink::write(const unsigned char* p, std::size_t n) {
  if (stopped()) return false;
  std::size_t fits = n < room_ ? n : room_;
  room_ -= static_cast<std::uint32_t>(fits);
  return writeall(h_, p, fits) && fits == n;
}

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
