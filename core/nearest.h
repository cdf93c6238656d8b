// The 32-bit real nearest to a decimal, found with integer arithmetic alone, so that every
// build (a processor with no floating-point unit too) stores the same bits for the same text.
#pragma once

#include <cstdint>

namespace varnook {

// The bits of the 32-bit real nearest to w * 10^q, for w below 10^18: ties to even, subnormals
// kept, infinity (0x7F800000) when the value rounds to 2^128 or more, 0 when w is 0.
std::uint32_t nearest(std::uint64_t w, std::int64_t q);

}  // namespace varnook
