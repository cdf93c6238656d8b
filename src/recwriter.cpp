#include "recwriter.h"

recwriter::recwriter(sink& out)
    : out_(out), writes_(slots, [this](std::size_t s) {
        // After a failed write nothing more is written, so that the file holds no gap.
        return used_[s] == 0 || out_.write(blocks_[s], used_[s]);
      }) {}

bool recwriter::run(filler& f) {
  for (bool more = true, first = true; more; first = false) {
    std::size_t s = writes_.take();
    if (writes_.stopped()) break;
    recblock b(blocks_[s], blocksize);
    more = f.fill(b);
    used_[s] = b.used_;
    writes_.give();
    if (first && more) writes_.spawn();  // else, or if refused, written in line
  }
  return writes_.finish();
}
