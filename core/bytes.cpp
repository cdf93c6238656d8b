/*
 * Serves a view's bytes in order, at_ keeping the place between reads.
 */
#include "core/bytes.h"

#include <algorithm>
#include <cstring>

namespace varnook {

std::ptrdiff_t memsource::read(char* buf, std::size_t n) {
  n = std::min(n, bytes_.size() - at_);
  // An empty view may have null data, which memcpy must not get.
  if (n > 0) std::memcpy(buf, bytes_.data() + at_, n);
  at_ += n;
  return static_cast<std::ptrdiff_t>(n);
}

}  // namespace varnook
