#include "platform/dos/int21.h"

namespace varnook::dos {

namespace {

struct reply {
  std::uint16_t ax;  // what DOS returns in AX: a count or handle, or the error code
  std::uint16_t dx;  // and in DX: the high half of a file position
  bool failed;       // DOS set the carry flag
};

// Calls INT 21h with the given registers. DOS keeps the registers it does not return in, but
// not every resident program that hooks the interrupt does: all are taken as changed.
reply int21(std::uint16_t ax, std::uint16_t bx, std::uint16_t cx, std::uint16_t dx) {
  std::uint32_t a = ax, b = bx, c = cx, d = dx;
  bool carry;
  asm volatile("int $0x21"
               : "+a"(a), "+b"(b), "+c"(c), "+d"(d), "=@ccc"(carry)
               :
               : "esi", "edi", "memory", "cc");
  return {static_cast<std::uint16_t>(a), static_cast<std::uint16_t>(d), carry};
}

// The offset of p in the program's one segment, where DS points: DX of a call that takes an
// address.
std::uint16_t at(const void* p) {
  return static_cast<std::uint16_t>(reinterpret_cast<std::uintptr_t>(p));
}

}  // namespace

// The answers in stops.S.
extern "C" void dosbreak();
extern "C" void doscritical();
extern "C" volatile std::uint8_t dosstop;

void catchstops() {
  int21(0x2523, 0, 0, at(reinterpret_cast<const void*>(&dosbreak)));  // DS:DX, DS the program's
  std::uint16_t version = int21(0x3000, 0, 0, 0).ax;                  // major in AL, minor in AH
  if ((version & 0xff) > 3 || ((version & 0xff) == 3 && version >> 8 >= 10))
    int21(0x2524, 0, 0, at(reinterpret_cast<const void*>(&doscritical)));
}

bool stopped() { return dosstop != 0; }

int open(const char* name) {
  reply r = int21(0x3d00, 0, 0, at(name));
  return r.failed ? -1 : r.ax;
}

int create(const char* name) {
  reply r = int21(0x3c00, 0, 0, at(name));  // CX = 0: no attribute, an ordinary file
  return r.failed ? -1 : r.ax;
}

std::int32_t read(int handle, void* buf, std::uint16_t n) {
  reply r = int21(0x3f00, static_cast<std::uint16_t>(handle), n, at(buf));
  return r.failed ? -1 : r.ax;
}

std::int32_t write(int handle, const void* buf, std::uint16_t n) {
  if (n == 0) return 0;  // never asked of DOS: it would truncate the file
  reply r = int21(0x4000, static_cast<std::uint16_t>(handle), n, at(buf));
  return r.failed ? -1 : r.ax;
}

std::int32_t size(int handle) {
  reply r = int21(0x4202, static_cast<std::uint16_t>(handle), 0, 0);  // 0 from the end
  return r.failed ? -1 : static_cast<std::int32_t>(std::uint32_t{r.dx} << 16 | r.ax);
}

bool truncate(int handle, std::uint32_t n) {
  auto h = static_cast<std::uint16_t>(handle);
  if (int21(0x4200, h, static_cast<std::uint16_t>(n >> 16), static_cast<std::uint16_t>(n)).failed)
    return false;
  return !int21(0x4000, h, 0, 0).failed;
}

bool close(int handle) { return !int21(0x3e00, static_cast<std::uint16_t>(handle), 0, 0).failed; }

}  // namespace varnook::dos
