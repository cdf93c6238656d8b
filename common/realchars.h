// The shortest decimal text of a 32-bit real that reads back to the same real, as
// std::to_chars writes it with no format given: std::to_chars where the C++ library has it
// for float, the project's own where it does not (the WebAssembly toolchain's libc++ 13).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <version>

// Set where the C++ library writes the shortest text of a float itself.
#if defined(__cpp_lib_to_chars) || (defined(_LIBCPP_VERSION) && _LIBCPP_VERSION >= 14000)
#define VARNOOK_STD_REALCHARS 1
#endif

namespace varnook {

// The shortest text of the finite real v that reads back to v; of several, the nearest to v.
// Plain notation unless scientific (1e+10, 1.5e-07) is shorter.
std::string realchars(float v);

// The most bytes realchars gives: a sign, nine digits, the point and an exponent of two digits.
inline constexpr std::size_t realcharsmost = 15;

// Writes realchars(v) at out, which has room for realcharsmost bytes: returns the end.
char* putrealchars(char* out, float v);

// True when realchars(v) is sure to take at most n bytes, told at a glance: false for a real
// whose every text of n bytes or fewer reads back as another (or one too large or too small to
// tell so quickly).
bool realcharswithin(float v, std::size_t n);

// The texts of the reals spelt lately, kept so that each is made once: a shop's prices and
// weights are few values, met again and again.
class realspellings {
 public:
  // As putrealchars(out, v), from the text kept where v was spelt lately.
  char* put(char* out, float v);

 private:
  static constexpr int bits_ = 14;  // 2^14 texts kept, by a hash of the real's bits
  struct entry {
    std::uint32_t bits = 0;
    unsigned char len = 0;  // 0: none kept
    char text[11] = {};     // longer texts are made each time
  };
  entry kept_[1 << bits_];
};

// The project's own way to realchars, used where the C++ library has no std::to_chars for
// float; given here so that it can be held against the standard one where both exist.
std::string ownrealchars(float v);

}  // namespace varnook
