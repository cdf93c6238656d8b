// File names as the shop's files have them: matched without regard to ASCII case.
#pragma once

#include <algorithm>
#include <string_view>

namespace varnook {

constexpr char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// True when a and b are the same name without regard to ASCII case.
constexpr bool samename(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(),
                                            [](char x, char y) { return lower(x) == lower(y); });
}

// Of two names that match upper without regard to case, true when a is to be read rather than b:
// the lower-case name first, then upper itself, then the first in byte order.
constexpr bool better(std::string_view a, std::string_view b, std::string_view upper) {
  auto rank = [upper](std::string_view n) {
    if (n == upper) return 1;
    return std::all_of(n.begin(), n.end(), [](char c) { return lower(c) == c; }) ? 0 : 2;
  };
  int ra = rank(a), rb = rank(b);
  return ra != rb ? ra < rb : a < b;
}

}  // namespace varnook
