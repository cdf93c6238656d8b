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

lines::got lines::slownext(std::string_view& text) {
  pos_ = std::max(pos_, b_->plain);  // behind the lines split ahead
  std::size_t n = 0;                 // characters kept in dataline_
  bool started = false;              // the line has a byte other than a carriage return
  bool cut = false;                  // a NUL was met: the text ends there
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
      encodefixed32(at, std::bit_cast<std::uint32_t>(realconv(text)));
      break;
    case conv::integer:
      encodefixed16(at, static_cast<std::uint16_t>(intconv(text)));
      break;
  }
}

// The reading loop of one pass, resumed where it stopped each time a block of records is full.
class loop final : public filler {
 public:
  loop(source& in, const pass& p, unsigned char* rec) : ln_(in), p_(p), rec_(rec) {
    if (p.renew) p.renew(rec, 0);
  }
  bool fill(recblock& b) override;
  result r{status::ok, 0};

 private:
  lines ln_;
  const pass& p_;
  unsigned char* rec_;
  std::size_t ptr_ = 0;  // slot of the next data line of the item
};

bool loop::fill(recblock& b) {
  std::string_view text;
  for (lines::got g; (g = ln_.next(text)) != lines::end;) {
    if (g == lines::error) {
      r.st = status::readerr;
      return false;
    }
    char first = text.empty() ? '\0' : text[0];
    if (first == '&') {
      if (ptr_ == 0) continue;
      ptr_ = 0;
      b.put(rec_, p_.size);
      ++r.count;
      if (p_.renew) p_.renew(rec_, r.count);
      if (b.full(p_.size)) return true;
      continue;
    }
    if (first == '*' || first == ';') continue;
    if (ptr_ == p_.slots.size()) {
      r.st = status::overlong;
      return false;
    }
    setfield(p_.slots[ptr_++], rec_, text);
  }
  return false;
}

}  // namespace

result compile(source& in, sink& out, const pass& p, unsigned char* rec) {
  loop l(in, p, rec);
  recwriter w(out);
  if (!w.run(l)) l.r.st = status::writeerr;
  return l.r;
}
