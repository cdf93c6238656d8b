// Lining up two sequences of records by their content, so that an inserted or removed record
// leaves the records around it paired.
#pragma once

#include <cstdint>
#include <span>
#include <utility>
#include <vector>

namespace varnook {

// Positions of one record in each sequence.
using pairing = std::pair<std::uint32_t, std::uint32_t>;

// Pairs of positions of equal elements of a and b (fingerprints of records), both increasing:
// the common first and last elements, then, in what lies between, the elements found once in
// each as long as their order agrees, and so on in each gap between them; a gap with no such
// element is lined up exactly when it is small (at most dpcells pairs of positions), and left
// unpaired otherwise. Time grows with n log n, memory with n.
std::vector<pairing> align(std::span<const std::uint64_t> a, std::span<const std::uint64_t> b);

constexpr std::uint64_t dpcells = 1 << 20;

}  // namespace varnook
