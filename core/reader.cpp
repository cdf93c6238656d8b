#include "core/reader.h"

#include <algorithm>
#include <bit>
#include <cstdint>

#include "core/convert.h"
#include "core/recwriter.h"
#include "core/spread.h"

namespace varnook {
namespace {

// The reading loop of one pass, resumed where it stopped each time a block of records is full.
// Watched, it shows an observer each line; unwatched, all of that compiles away.
template <bool watched>
class loop final : public filler {
 public:
  loop(source& in, inblock mem, const pass& p, unsigned char* rec, observer* o = nullptr,
       std::uint64_t written = 0)
      : ln_(in, mem, watched), p_(p), rec_(rec), o_(o), r{status::ok, written} {
    prepare(p, rec, written);
  }
  bool fill(outblock& b) override;

 private:
  // Shows the observer the line just handled.
  void show(seenline::kind k, std::size_t slot, bool closes, std::string_view text) {
    if constexpr (watched)
      o_->line({nr_, k, slot, closes, r.st == status::overlong, text, ln_.facts(text)}, rec_);
  }

  splitter ln_;
  const pass& p_;
  unsigned char* rec_;
  observer* o_;
  std::size_t ptr_ = 0;   // slot of the next data line of the item
  std::uint64_t nr_ = 0;  // lines read, when watched

 public:
  result r;
};

template <bool watched>
bool loop<watched>::fill(outblock& b) {
  std::string_view text;
  for (splitter::got g; (g = ln_.next(text)) != splitter::got::end;) {
    if (g == splitter::got::error) {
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
      if constexpr (watched) {
        if (r.st == status::overlong) {  // past compile's stop: the item is only shown
          show(seenline::terminator, 0, true, text);
          prepare(p_, rec_, r.count);
          continue;
        }
      }
      b.put(rec_, p_.size);
      ++r.count;
      show(seenline::terminator, 0, true, text);
      prepare(p_, rec_, r.count);
      if (b.full(p_.size)) return true;
      continue;
    }
    if (first == '*' || first == ';') {
      show(seenline::comment, 0, false, text);
      continue;
    }
    if constexpr (watched) {
      if (ptr_ >= p_.targets.size()) {  // past compile's stop: shown, filling nothing
        show(seenline::data, ptr_++, false, text);
        r.st = status::overlong;  // the lines after this one are past the stop
        continue;
      }
    } else if (ptr_ == p_.targets.size()) {
      r.st = status::overlong;
      return false;
    }
    setfield(p_.targets[ptr_++], rec_, text);
    show(seenline::data, ptr_ - 1, false, text);
  }
  if constexpr (watched) o_->end(ptr_ > 0);
  return false;
}

}  // namespace

result compile(source& in, handoff& out, const pass& p, unsigned char* rec, const workspace& w) {
  if (w.spread) return w.spread->compile(in, out, p, rec, w);
  return compilerest(in, out, p, rec, w, 0);
}

result compilerest(source& in, handoff& out, const pass& p, unsigned char* rec, const workspace& w,
                   std::uint64_t written) {
  loop<false> l(in, w.in, p, rec, nullptr, written);
  if (!writerecords(l, w.ring, w.blocks, out)) l.r.st = status::writeerr;
  return l.r;
}

result observe(source& in, inblock mem, const pass& p, unsigned char* rec, observer& o) {
  loop<true> l(in, mem, p, rec, &o);
  // Room for one record of the largest kind: each is dropped as soon as it is written.
  unsigned char scratch[std::max({products::size, paymethods::size, shippers::size})];
  for (;;) {
    outblock b(scratch, p.size);
    if (!l.fill(b)) return l.r;
  }
}

}  // namespace varnook
