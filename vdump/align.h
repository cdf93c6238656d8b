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
// element is lined up with the fewest removals and insertions when they are few (at most
// maxedits, fewer in a gap so long that finding them would take more than maxwork steps), and
// left unpaired otherwise. Time grows with n log n, memory with n.
std::vector<pairing> align(std::span<const std::uint64_t> a, std::span<const std::uint64_t> b);

constexpr std::int64_t maxedits = 1024, maxwork = std::int64_t{1} << 28;

// An element of a or of b, and its position there.
struct placed {
  std::uint64_t v;
  std::uint32_t at;
  bool inb;
};

// Sorts p by value, a's elements before b's of the same value, in place: by the top byte of the
// value and then by the next, each of the short runs left sorted on its own.
void sortplaced(std::span<placed> p);

}  // namespace varnook
