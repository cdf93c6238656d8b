/*
 * Copies text into four blocks used in turn and hands each full one to the writer, so that filling
 * and writing can overlap.
 */
#include "vdump/aside.h"

#include <algorithm>
#include <utility>

namespace varnook {

textaside::textaside(textsink& out, threading t) : sink_(out), writer_(sink_, blocks, t) {
  for (std::string& b : block_) b.reserve(blockbytes);
}

bool textaside::put(std::string_view s) {
  while (ok_ && !s.empty()) {
    std::string& b = block_[given_ % blocks];
    // Never goes past blockbytes, the size reserved: 300000 bytes put first fill two blocks of
    // 131072 and leave 37856 in the third.
    const std::size_t n = std::min(s.size(), blockbytes - b.size());
    b.append(s.data(), n);
    s.remove_prefix(n);
    if (b.size() < blockbytes) break;
    ok_ = writer_.give(reinterpret_cast<const unsigned char*>(b.data()), b.size(), false);
    // The block to fill next is free once the writer has given it back.
    if (ok_ && ++given_ >= blocks) ok_ = writer_.take(1);
    block_[given_ % blocks].clear();
  }
  return ok_;
}

bool textaside::finish() {
  if (std::exchange(done_, true)) return ok_;
  std::string& b = block_[given_ % blocks];
  if (ok_ && !b.empty())
    ok_ = writer_.give(reinterpret_cast<const unsigned char*>(b.data()), b.size(), true);
  // The writer is finished before ok_ is looked at, so it is finished even after a failure.
  return ok_ = writer_.finish() && ok_;
}

}  // namespace varnook
