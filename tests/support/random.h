// Seeded choices for generated test files: the same files on every run and every platform.
#pragma once

#include <cstddef>
#include <cstdint>
#include <random>

namespace varnook {

class seeded {
 public:
  explicit seeded(std::uint64_t seed) : r_(seed) {}
  // A number from 0 to n - 1.
  std::size_t below(std::size_t n) { return static_cast<std::size_t>(r_() % n); }
  // True once in n times.
  bool chance(std::size_t n) { return below(n) == 0; }
  // 64 random bits.
  std::uint64_t bits() { return r_(); }

 private:
  std::mt19937_64 r_;
};

}  // namespace varnook
