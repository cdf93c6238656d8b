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
  const std::size_t room = std::min(s.window, spreadspace::window);      // of the window
  const std::size_t cap = s.block ? s.block : spreadspace::set / parts;  // of a part's block
  char* const win = mem.bytes;
  result r{status::ok, 0};
  prepare(p, rec, 0);
  std::size_t len = 0;                 // bytes in the window, from an item boundary
  bool ended = false, failed = false;  // the file ended (at its end or a Ctrl-Z); a read failed
  std::uint64_t given = 0, taken = 0;  // blocks handed over, and taken back
  std::uint64_t before[2] = {0, 0};    // blocks handed over by the end of the last two sets
  bool wrote = true;
  auto takeback = [&](std::uint64_t upto) {
    for (; taken < upto; ++taken) wrote = out.take() && wrote;
  };
  for (std::size_t set = 0;; set ^= 1) {
    while (!ended && !failed && len < room) {
      std::ptrdiff_t got = in.read(win + len, room - len);
      if (got <= 0) {
        (got < 0 ? failed : ended) = true;
        break;
      }
      if (const void* z = std::memchr(win + len, 26, static_cast<std::size_t>(got))) {
        len = static_cast<std::size_t>(static_cast<const char*>(z) - win);
        ended = true;  // nothing behind a Ctrl-Z is read
      } else {
        len += static_cast<std::size_t>(got);
      }
    }
    std::memset(win + len, 0, inblock::pad);
    const bool last = ended || failed;
    const std::size_t upto = last ? len : lastboundary(win, len);
    if (upto == 0 && !last) {  // one item fills the window: the reading loop reads on
      takeback(given);
      if (!wrote) return {status::writeerr, r.count};
      prefixed rest({win, len}, in);
      workspace serial = w;
      serial.ring = {&mem.blocks[0][0], sizeof mem.blocks};
      serial.blocks = 2 * spreadspace::parts;
      return compilerest(rest, out, p, rec, serial, r.count);
    }
    // A small file is read as one part, on this thread.
    const std::size_t n = last && upto <= room / parts ? 1 : parts;
    std::size_t cut[spreadspace::parts + 1];
    cut[0] = 0, cut[n] = upto;
    for (std::size_t i = 1; i < n; ++i)
      cut[i] = nextboundary(win, upto, std::max(cut[i - 1], i * upto / n));
    takeback(before[0]);  // the blocks of this set, handed over two sets ago
    partresult got[spreadspace::parts];
    unsigned char* const blocks = mem.blocks[set];
    partjob j(p, win, cut, !failed, blocks, cap, got);
    if (n == 1)
      j.part(0);
    else
      s.runner->run(j, n);
    std::size_t used = upto;  // bytes of the window read
    bool stop = false;        // nothing follows
    for (std::size_t i = 0; i < n && !stop; ++i) {
      const partresult& g = got[i];
      stitch(p, g, blocks + i * cap, rec, r.count);
      r.count += g.items;
      if (g.st == partresult::full) used = cut[i] + g.used;
      stop = g.st == partresult::overlong || g.st == partresult::full;
      if (g.st == partresult::overlong) r.st = status::overlong;
      bool more = !last || g.st == partresult::full;
      for (std::size_t k = i + 1; k < n && !more; ++k) more = got[k].items > 0;
      if (g.items == 0 || !wrote) continue;
      if (given - taken == s.ring) takeback(taken + 1);
      wrote = out.give(blocks + i * cap, g.items * p.size, !more || r.st != status::ok) && wrote;
      ++given;
    }
    if (!wrote) break;
    if (r.st == status::overlong || (last && used == len)) {
      if (r.st == status::ok && failed) r.st = status::readerr;
      break;
    }
    before[0] = before[1], before[1] = given;
    std::memmove(win, win + used, len - used);
    len -= used;
  }
  if (!out.finish() || !wrote) r.st = status::writeerr;
  return r;
}

}  // namespace varnook
