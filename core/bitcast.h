// The bits of a value read as another type of the same size: std::bit_cast where the C++
// library has it, a byte copy where it does not (the WebAssembly toolchain's libc++ 13).
#pragma once

#include <bit>
#include <cstring>
#include <type_traits>

namespace varnook {

// The object representation of from, as a To.
template <class To, class From>
requires(sizeof(To) == sizeof(From) && std::is_trivially_copyable_v<To> &&
         std::is_trivially_copyable_v<From>) To bitcast(const From& from) {
#if defined(__cpp_lib_bit_cast)
  return std::bit_cast<To>(from);
#else
  To to;
  std::memcpy(&to, &from, sizeof to);
  return to;
#endif
}

}  // namespace varnook
