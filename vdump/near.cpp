#include "vdump/near.h"

#include <algorithm>
#include <vector>

namespace varnook {

namespace {

char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// The edits that turn a into b: letters changed, added, dropped, or swapped with a neighbour.
std::size_t edits(std::string_view a, std::string_view b) {
  const std::size_t n = a.size(), m = b.size();
  std::vector<std::size_t> d((n + 1) * (m + 1));
  auto at = [&](std::size_t i, std::size_t j) -> std::size_t& { return d[i * (m + 1) + j]; };
  for (std::size_t i = 0; i <= n; ++i) at(i, 0) = i;
  for (std::size_t j = 0; j <= m; ++j) at(0, j) = j;
  for (std::size_t i = 1; i <= n; ++i)
    for (std::size_t j = 1; j <= m; ++j) {
      const bool same = lower(a[i - 1]) == lower(b[j - 1]);
      at(i, j) = std::min({at(i - 1, j) + 1, at(i, j - 1) + 1, at(i - 1, j - 1) + !same});
      if (i > 1 && j > 1 && lower(a[i - 1]) == lower(b[j - 2]) &&
          lower(a[i - 2]) == lower(b[j - 1]))
        at(i, j) = std::min(at(i, j), at(i - 2, j - 2) + 1);
    }
  return at(n, m);
}

}  // namespace

std::string_view closest(std::string_view word, std::span<const std::string_view> names) {
  if (word.size() > 64) return {};  // no field's name is anywhere near as long
  std::string_view best;
  std::size_t least = 3;
  for (std::string_view name : names) {
    const std::size_t e = edits(word, name);
    if (e < least && 2 * e < word.size()) least = e, best = name;
  }
  return best;
}

}  // namespace varnook
