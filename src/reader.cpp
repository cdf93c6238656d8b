#include "reader.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>

#include "recwriter.h"

lines::got lines::next(std::string_view& text) {
  if (next_ < b_->nlines) {  // split ahead: read where it lies
    text = {b_->buf + b_->at[next_], b_->textlen[next_]};
    ++next_;
    return line;
  }
  got g = slownext(text);
  while (next_ < b_->nlines && b_->at[next_] < pos_) ++next_;  // the end of a line read slowly
  return g;
}

linefacts lines::facts(std::string_view text) const {
  if (text.data() == dataline_) return slow_;
  // Split ahead: a plain line, whose line feed stands just before the next line's start.
  std::size_t at = b_->at[next_ - 1];
  std::size_t lf = (next_ < b_->nlines ? b_->at[next_] : b_->plain) - 1;
  linefacts f;
  f.len = lf - at - (lf > at && b_->buf[lf - 1] == '\r');
  return f;
}

void lines::addfacts(const char* p, const char* e) {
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

lines::got lines::slownext(std::string_view& text) {
  pos_ = std::max(pos_, b_->plain);  // behind the lines split ahead
  if (withfacts_) slow_ = {}, crs_ = 0;
  std::size_t n = 0;     // characters kept in dataline_
  bool started = false;  // the line has a byte other than a carriage return
  bool cut = false;      // a NUL was met: the text ends there
  for (;;) {
    if (pos_ == b_->len) {
      if (b_->failed) return error;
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
      return line;
    }
    pos_ = b_->len;
  }
  text = {dataline_, n};
  if (withfacts_) {
    if (crs_ > 0 && slow_.cr == 0) slow_.cr = crcol_;  // a carriage return ends the file
    slow_.crs += crs_;
    slow_.lf = false;
  }
  return started ? line : end;
}

namespace {

void setfield(const slot& s, unsigned char* rec, std::string_view text) {
  unsigned char* at = rec + s.f.off;
  switch (s.how) {
    case conv::text:
      puttext(at, text, s.f.width - 1);
      break;
    case conv::real:
      encodefixed32(at, realbits(text));
      break;
    case conv::integer:
      encodefixed16(at, static_cast<std::uint16_t>(intconv(text)));
      break;
  }
}

// The reading loop of one pass, resumed where it stopped each time a block of records is full.
// Watched, it shows an observer each line; unwatched, all of that compiles away.
template <bool watched>
class loop final : public filler {
 public:
  loop(source& in, const pass& p, unsigned char* rec, observer* o = nullptr)
      : ln_(in, watched), p_(p), rec_(rec), o_(o) {
    if (p.renew) p.renew(rec, 0);
  }
  bool fill(recblock& b) override;
  result r{status::ok, 0};

 private:
  // Shows the observer the line just handled.
  void show(seenline::kind k, std::size_t slot, bool closes, std::string_view text) {
    if constexpr (watched) o_->line({nr_, k, slot, closes, text, ln_.facts(text)}, rec_);
  }

  lines ln_;
  const pass& p_;
  unsigned char* rec_;
  observer* o_;
  std::size_t ptr_ = 0;   // slot of the next data line of the item
  std::uint64_t nr_ = 0;  // lines read, when watched
};

template <bool watched>
bool loop<watched>::fill(recblock& b) {
  std::string_view text;
  for (lines::got g; (g = ln_.next(text)) != lines::end;) {
    if (g == lines::error) {
      r.st = status::readerr;
      return false;
    }
    if constexpr (watched) ++nr_;
    char first = text.empty() ? '\0' : text[0];
    if (first == '&') {
      if (ptr_ == 0) {
        show(seenline::terminator, 0, false, text);
        continue;
      }
      ptr_ = 0;
      b.put(rec_, p_.size);
      ++r.count;
      show(seenline::terminator, 0, true, text);
      if (p_.renew) p_.renew(rec_, r.count);
      if (b.full(p_.size)) return true;
      continue;
    }
    if (first == '*' || first == ';') {
      show(seenline::comment, 0, false, text);
      continue;
    }
    if (ptr_ == p_.slots.size()) {
      r.st = status::overlong;
      show(seenline::data, ptr_, false, text);
      return false;
    }
    setfield(p_.slots[ptr_++], rec_, text);
    show(seenline::data, ptr_ - 1, false, text);
  }
  if constexpr (watched) o_->end(ptr_ > 0);
  return false;
}

}  // namespace

result compile(source& in, sink& out, const pass& p, unsigned char* rec) {
  loop<false> l(in, p, rec);
  recwriter w(out);
  if (!w.run(l)) l.r.st = status::writeerr;
  return l.r;
}

result observe(source& in, const pass& p, unsigned char* rec, observer& o) {
  loop<true> l(in, p, rec, &o);
  // Room for one record of the largest kind: each is dropped as soon as it is written.
  unsigned char scratch[std::max({products::size, paymethods::size, shippers::size})];
  for (;;) {
    recblock b(scratch, p.size);
    if (!l.fill(b)) return l.r;
  }
}
