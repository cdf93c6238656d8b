/*
 * Tells a file's form from its first bytes without losing them to the reader: the constructor
 * fills head_ from the source, lookat judges it, and read hands it out again before going on to
 * the source.
 */
#include "vcheck/head.h"

#include <algorithm>
#include <cstring>

namespace varnook {

looks lookat(std::string_view h) {
  if (h.starts_with("\xFF\xFE")) return looks::utf16le;
  if (h.starts_with("\xFE\xFF")) return looks::utf16be;
  if (h.starts_with("\xEF\xBB\xBF")) return looks::utf8bom;
  if (h.find(std::string_view("\0\0\0\0\0\0\0\0", 8)) != std::string_view::npos)
    return looks::records;
  // UTF-16 without a mark: text whose every other byte is NUL, and the others are not.
  std::size_t pairs = std::min<std::size_t>(h.size(), 128) / 2, le = 0, be = 0;
  for (std::size_t i = 0; i < pairs; ++i) {
    bool a = h[2 * i] == 0, b = h[2 * i + 1] == 0;
    le += !a && b;
    be += a && !b;
  }
  // Nine pairs in ten are enough, so a few characters with a nonzero high byte do no harm: of 64
  // pairs, 58 pass and 57 do not.
  if (pairs >= 2 && le * 10 >= pairs * 9) return looks::utf16le;
  if (pairs >= 2 && be * 10 >= pairs * 9) return looks::utf16be;
  return looks::text;
}

peeked::peeked(source& in) : in_(in) {
  char buf[headsize];
  while (head_.size() < headsize) {
    std::ptrdiff_t got = in_.read(buf, headsize - head_.size());
    if (got < 0) failed_ = true;
    if (got <= 0) break;
    head_.append(buf, static_cast<std::size_t>(got));
  }
}

std::ptrdiff_t peeked::read(char* buf, std::size_t n) {
  if (given_ < head_.size()) {
    // Never reaches past the head, so a call may return fewer bytes than asked for though more
    // follow.
    n = std::min(n, head_.size() - given_);
    std::memcpy(buf, head_.data() + given_, n);
    given_ += n;
    return static_cast<std::ptrdiff_t>(n);
  }
  if (failed_) return -1;
  return in_.read(buf, n);
}

}  // namespace varnook
