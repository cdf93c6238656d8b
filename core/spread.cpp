#include "core/spread.h"

#include <algorithm>
#include <cstring>
#include <string_view>

#include "core/part.h"

namespace varnook {
namespace {

// True when the line from s to its line feed at e is a terminator line, as the splitter reads
// it: its first byte other than a carriage return is an &.
bool terminator(const char* b, std::size_t s, std::size_t e) {
  while (s < e && b[s] == '\r') ++s;
  return s < e && b[s] == '&';
}

// The first item boundary (the line after a terminator line) after from, of the lines that start
// at or after from in the len bytes at b, which begin at a line's start; len if none.
std::size_t nextboundary(const char* b, std::size_t len, std::size_t from) {
  std::size_t s = from;
  for (;;) {
    if (s > 0 && b[s - 1] != '\n') {  // within a line: the next one starts after its line feed
      const void* lf = std::memchr(b + s, '\n', len - s);
      if (!lf) return len;
      s = static_cast<std::size_t>(static_cast<const char*>(lf) - b) + 1;
    }
    if (s >= len) return len;
    const void* lf = std::memchr(b + s, '\n', len - s);
    if (!lf) return len;
    auto e = static_cast<std::size_t>(static_cast<const char*>(lf) - b);
    if (terminator(b, s, e)) return e + 1;
    s = e + 1;
  }
}

// The last item boundary in the len bytes at b, which begin at one: 0 if there is no other.
std::size_t lastboundary(const char* b, std::size_t len) {
  std::size_t e = len;  // the line feed of the line looked at
  while (e > 0 && b[e - 1] != '\n') --e;
  if (e == 0) return 0;
  for (--e;;) {
    std::size_t s = e;
    while (s > 0 && b[s - 1] != '\n') --s;
    if (terminator(b, s, e)) return e + 1;
    if (s == 0) return 0;
    e = s - 1;
  }
}

// Bytes held back, then the rest of a source.
class prefixed final : public source {
 public:
  prefixed(std::string_view first, source& rest) : first_(first), rest_(rest) {}
  std::ptrdiff_t read(char* buf, std::size_t n) override {
    if (first_.empty()) return rest_.read(buf, n);
    n = std::min(n, first_.size());
    std::memcpy(buf, first_.data(), n);
    first_.remove_prefix(n);
    return static_cast<std::ptrdiff_t>(n);
  }

 private:
  std::string_view first_;
  source& rest_;
};

// Bytes of a file from an item boundary, and how the file went on behind them.
struct window {
  char* b;
  std::size_t len = 0;
  bool ended = false;   // the file ended behind them, at its end or a Ctrl-Z
  bool failed = false;  // a read failed behind them
  bool last() const { return ended || failed; }
};

// Reads in into w behind its bytes until it holds room bytes or the file ends, or until a read
// gives fewer bytes than asked for once it holds least: a file that arrives slowly (a pipe, a
// terminal) gives its records as soon as a window of least bytes would. NULs follow them.
void fill(source& in, window& w, std::size_t room, std::size_t least) {
  while (w.len < room) {
    const std::size_t want = room - w.len;
    std::ptrdiff_t got = in.read(w.b + w.len, want);
    if (got <= 0) {
      (got < 0 ? w.failed : w.ended) = true;
      break;
    }
    if (const void* z = std::memchr(w.b + w.len, 26, static_cast<std::size_t>(got))) {
      w.len = static_cast<std::size_t>(static_cast<const char*>(z) - w.b);
      w.ended = true;  // nothing behind a Ctrl-Z is read
      break;
    }
    w.len += static_cast<std::size_t>(got);
    if (static_cast<std::size_t>(got) < want && w.len >= least) break;
  }
  std::memset(w.b + w.len, 0, inblock::pad);
}

// The parts of one set, read at once.
class partjob final : public job {
 public:
  partjob(const pass& p, const char* b, const std::size_t* cut, bool tail, unsigned char* blocks,
          std::size_t cap, partresult* got)
      : p_(p), b_(b), cut_(cut), tail_(tail), blocks_(blocks), cap_(cap), got_(got) {}
  void part(std::size_t i) override {
    got_[i] = readpart(p_, b_ + cut_[i], cut_[i + 1] - cut_[i], tail_, blocks_ + i * cap_, cap_);
  }

 private:
  const pass& p_;
  const char* b_;
  const std::size_t* cut_;
  bool tail_;
  unsigned char* blocks_;
  std::size_t cap_;
  partresult* got_;
};

}  // namespace

result spreadcompile(source& in, handoff& out, const pass& p, unsigned char* rec,
                     const workspace& w) {
  const spreading& s = *w.spread;
  spreadspace& mem = *s.mem;
  const std::size_t parts = std::min(s.runner->width(), spreadspace::parts);
  const std::size_t room = std::min(s.window, spreadspace::window);      // of a window
  const std::size_t cap = s.block ? s.block : spreadspace::set / parts;  // of a part's block
  result r{status::ok, 0};
  prepare(p, rec, 0);
  std::uint64_t given = 0, taken = 0;  // blocks handed over, and taken back
  std::uint64_t before[2] = {0, 0};    // blocks handed over by the end of the last two sets
  bool wrote = true;
  auto takeback = [&](std::uint64_t upto) {
    if (taken < upto) wrote = out.take(static_cast<std::size_t>(upto - taken)) && wrote;
    taken = std::max(taken, upto);
  };
  window win[2] = {{mem.bytes[0]}, {mem.bytes[1]}};
  fill(in, win[0], room, room / 2);
  for (std::size_t set = 0;; set ^= 1) {
    window& a = win[set];
    std::size_t upto = a.last() ? a.len : lastboundary(a.b, a.len);
    if (upto == 0 && !a.last() && a.len < room) {  // cut short before its first boundary
      fill(in, a, room, room);
      upto = a.last() ? a.len : lastboundary(a.b, a.len);
    }
    if (upto == 0 && !a.last()) {  // one item fills the window: the reading loop reads on
      takeback(given);
      if (!wrote) return {status::writeerr, r.count};
      prefixed rest({a.b, a.len}, in);
      workspace serial = w;
      serial.ring = {&mem.blocks[0][0], sizeof mem.blocks};
      serial.blocks = 2 * spreadspace::parts;
      return compilerest(rest, out, p, rec, serial, r.count);
    }
    // A small file is read as one part, on this thread.
    const std::size_t n = a.last() && upto <= room / parts ? 1 : parts;
    std::size_t cut[spreadspace::parts + 1];
    cut[0] = 0, cut[n] = upto;
    for (std::size_t i = 1; i < n; ++i)
      cut[i] = nextboundary(a.b, upto, std::max(cut[i - 1], i * upto / n));
    takeback(before[0]);  // the blocks of this set, handed over two sets ago
    partresult got[spreadspace::parts];
    unsigned char* const blocks = mem.blocks[set];
    partjob j(p, a.b, cut, !a.failed, blocks, cap, got);
    if (n == 1)
      j.part(0);
    else
      s.runner->start(j, n);
    if (!a.last()) {  // the next window is read meanwhile, from a's bytes behind its last part
      window& b = win[set ^ 1];
      b = {b.b, a.len - upto};
      std::memcpy(b.b, a.b + upto, b.len);
      fill(in, b, room, room / 2);
    }
    if (n > 1) s.runner->wait();
    for (std::size_t i = 0; i < n && wrote && r.st == status::ok; ++i) {
      for (std::size_t at = cut[i];;) {
        const partresult& g = got[i];
        stitch(p, g, blocks + i * cap, rec, r.count);
        r.count += g.items;
        if (g.st == partresult::overlong) r.st = status::overlong;
        bool more = r.st == status::ok && (g.st == partresult::full || !a.last());
        for (std::size_t k = i + 1; k < n && r.st == status::ok && !more; ++k)
          more = got[k].items > 0;
        if (g.items > 0 && wrote) {
          if (given - taken == s.ring) takeback(taken + 1);
          wrote = out.give(blocks + i * cap, g.items * p.size, !more) && wrote;
          ++given;
        }
        if (g.st != partresult::full || !wrote) break;
        // The rest of the part, into its block once that is written.
        takeback(given);
        at += g.used;
        got[i] = readpart(p, a.b + at, cut[i + 1] - at, !a.failed, blocks + i * cap, cap);
      }
    }
    if (!wrote || r.st != status::ok) break;
    if (a.last()) {
      if (a.failed) r.st = status::readerr;
      break;
    }
    before[0] = before[1], before[1] = given;
  }
  if (!out.finish() || !wrote) r.st = status::writeerr;
  return r;
}

}  // namespace varnook
