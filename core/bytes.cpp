/*
 * Copies successive stretches of memory into the caller's buffer.
 */
#include "core/bytes.h"

#include <algorithm>
#include <cstring>

namespace varnook {

std::ptrdiff_t memsource::read(char* buf, std::size_t n) {
  std::size_t left = std::min(bytes_.size(), failat_) - at_;
  // A failat equal to the size gives -1, not 0.
  if (left == 0 && at_ == failat_) return -1;
  n = std::min({n, left, step_});
  if (n > 0) std::memcpy(buf, bytes_.data() + at_, n);
  at_ += n;
  return static_cast<std::ptrdiff_t>(n);
}

}  // namespace varnook
