// Telling the name that a misspelt one was most likely meant to be.
#pragma once

#include <span>
#include <string_view>

namespace varnook {

// Of names, the one closest to word without regard to case when it is near enough to be a
// likely slip: at most two letters changed, added, dropped or swapped with their neighbour,
// and fewer than half of word's letters. Empty when none is.
std::string_view closest(std::string_view word, std::span<const std::string_view> names);

}  // namespace varnook
