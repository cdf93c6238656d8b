// A large, realistic shop for timing the compiler and for the tests: the three control files as
// an operator's editor writes them (CRLF line ends, comment lines, items of 0 to 6 notes, a few
// long lines), the same bytes for the same seed on every host.
#pragma once

#include <cstdint>
#include <string>

namespace varnook {

// A small, fast, seeded generator of pseudo-random numbers (splitmix64).
class rng {
 public:
  explicit rng(std::uint64_t seed) : s_(seed) {}
  std::uint64_t next() {
    std::uint64_t z = (s_ += 0x9E3779B97F4A7C15u);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9u;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBu;
    return z ^ (z >> 31);
  }
  // A number from 0 to n - 1.
  std::uint32_t below(std::uint32_t n) { return static_cast<std::uint32_t>(next() % n); }

 private:
  std::uint64_t s_;
};

// Appends n catalog items to out; first is the number of the first of them (from 0).
void gencatalog(std::string& out, rng& r, std::uint64_t first, std::uint64_t n);

// Appends n payment-method records to out.
void genpaymeth(std::string& out, rng& r, std::uint64_t first, std::uint64_t n);

// Appends n shipper records to out.
void genshippers(std::string& out, rng& r, std::uint64_t first, std::uint64_t n);

}  // namespace varnook
