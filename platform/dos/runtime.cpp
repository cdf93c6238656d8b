// The C library functions that the compiler and the C++ library headers call, and the few entries
// of the C++ run time that the core's classes refer to. This target has no C library: these are
// the whole of it. Built with -fno-builtin, so that the compiler does not turn a loop here into a
// call of the function it is in.
#include <cstddef>

extern "C" {

void* memchr(const void* s, int c, std::size_t n) {
  const auto* p = static_cast<const unsigned char*>(s);
  for (; n > 0; --n, ++p)
    if (*p == static_cast<unsigned char>(c)) return const_cast<unsigned char*>(p);
  return nullptr;
}

// Copies with the processor's string instruction: DS = ES on a .COM, and the 16-bit offsets in
// SI, DI and CX are the whole address, since nothing lies above 64 KiB.
void* memcpy(void* d, const void* s, std::size_t n) {
  void* dd = d;
  asm volatile("cld; rep movsb" : "+D"(dd), "+S"(s), "+c"(n) : : "memory");
  return d;
}

void* memmove(void* d, const void* s, std::size_t n) {
  auto* to = static_cast<unsigned char*>(d);
  const auto* from = static_cast<const unsigned char*>(s);
  if (to <= from || to >= from + n) return memcpy(d, s, n);
  while (n-- > 0) to[n] = from[n];  // overlapping, destination above: from the end
  return d;
}

void* memset(void* d, int c, std::size_t n) {
  void* dd = d;
  asm volatile("cld; rep stosb" : "+D"(dd), "+c"(n) : "a"(c) : "memory");
  return d;
}

int memcmp(const void* a, const void* b, std::size_t n) {
  const auto* p = static_cast<const unsigned char*>(a);
  const auto* q = static_cast<const unsigned char*>(b);
  for (; n > 0; --n, ++p, ++q)
    if (*p != *q) return *p < *q ? -1 : 1;
  return 0;
}

std::size_t strlen(const char* s) {
  std::size_t n = 0;
  while (s[n] != '\0') ++n;
  return n;
}

// Called through a pure virtual function, which the core never does.
// NOLINTNEXTLINE(bugprone-reserved-identifier): the name the compiler calls
void __cxa_pure_virtual() {
  asm volatile("movw $0x4cff, %%ax; int $0x21" : : : "memory");  // ends the run, status 255
  __builtin_unreachable();
}

}  // extern "C"

// The core's classes have virtual destructors, whose deleting forms refer to these; nothing
// here allocates, so they are never called.
void operator delete(void*) noexcept {}
void operator delete(void*, std::size_t) noexcept {}
