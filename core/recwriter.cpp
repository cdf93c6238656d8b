/*
 * Passes a filler's records to a handoff through a ring of reused blocks.
 */
#include "core/recwriter.h"

namespace varnook {

bool writerecords(filler& f, std::span<unsigned char> ring, std::size_t blocks, handoff& h) {
  const std::size_t size = ring.size() / blocks;
  bool ok = true, more = true;
  for (std::size_t n = 0; ok && more; ++n) {
    if (n >= blocks && !h.take(1)) break;  // the block filled longest ago is written
    unsigned char* at = ring.data() + n % blocks * size;
    outblock b(at, size);
    more = f.fill(b);
    // Given even when empty, since it carries the end flag.
    ok = h.give(at, b.used(), !more);
  }
  // finish stands first so that it runs even after a failed give.
  return h.finish() && ok;
}

}  // namespace varnook
