#include "core/splitter.h"

#include <algorithm>
#include <cstring>

namespace varnook {

splitter::got splitter::nextslowly(std::string_view& text) {
  got g = slownext(text);
  while (next_ < b_->nlines && b_->at[next_] < pos_) ++next_;  // the end of a line read slowly
  return g;
}

linefacts splitter::facts(std::string_view text) const {
  if (text.data() == dataline_) return slow_;
  // Split ahead: a plain line, whose line feed stands just before the next line's start.
  std::size_t at = b_->at[next_ - 1];
  std::size_t lf = (next_ < b_->nlines ? b_->at[next_] : b_->splitend) - 1;
  linefacts f;
  f.len = lf - at - (lf > at && b_->buf[lf - 1] == '\r');
  return f;
}

void splitter::addfacts(const char* p, const char* e) {
  for (; p < e; ++p) {
    if (*p == '\r') {
      if (crs_++ == 0) crcol_ = slow_.len + 1;
      continue;
    }
    if (crs_ > 0 && slow_.cr == 0) slow_.cr = crcol_;
    slow_.crs += crs_;
    crs_ = 0;
    ++slow_.len;
    if (*p == '\0' && slow_.nul == 0) slow_.nul = slow_.len;
  }
}

splitter::got splitter::slownext(std::string_view& text) {
  pos_ = std::max(pos_, b_->splitend);  // behind the lines split ahead
  if (withfacts_) slow_ = {}, crs_ = 0;
  std::size_t n = 0;     // characters kept in dataline_
  bool started = false;  // the line has a byte other than a carriage return
  bool cut = false;      // a NUL was met: the text ends there
  for (;;) {
    if (pos_ == b_->len) {
      if (b_->failed) return got::error;
      if (b_->last) break;
      b_ = &in_.next();
      pos_ = next_ = 0;
      continue;
    }
    const char* buf = b_->buf;
    const char* p = buf + pos_;
    const char* e = buf + b_->len;
    auto* lf = static_cast<const char*>(std::memchr(p, '\n', static_cast<std::size_t>(e - p)));
    const char* stop = lf ? lf : e;
    if (withfacts_) addfacts(p, stop);
    for (; p < stop && n < maxtext && !cut; ++p) {
      if (*p == '\r') continue;
      started = true;
      if (*p == '\0')
        cut = true;
      else
        dataline_[n++] = *p;
    }
    if (lf) {
      pos_ = static_cast<std::size_t>(lf + 1 - buf);
      text = {dataline_, n};
      return got::line;
    }
    pos_ = b_->len;
  }
  text = {dataline_, n};
  if (withfacts_) {
    if (crs_ > 0 && slow_.cr == 0) slow_.cr = crcol_;  // a carriage return ends the file
    slow_.crs += crs_;
    slow_.lf = false;
  }
  return started ? got::line : got::end;
}

}  // namespace varnook
