#include "core/part.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <string_view>

#include "core/blocks.h"

namespace varnook {
namespace {

// The text of the line from s to e that holds an odd byte, as the splitter gives it: carriage
// returns dropped, cut at the first NUL and to maxtext characters, copied into line. started is
// set when the line has a byte other than a carriage return.
std::string_view oddline(const char* s, const char* e, char* line, bool& started) {
  std::size_t n = 0;
  started = false;
  for (; s < e && n < inblock::maxtext; ++s) {
    if (*s == '\r') continue;
    started = true;
    if (*s == '\0') break;
    line[n++] = *s;
  }
  return {line, n};
}

// The bits of a chunk from bit i on; none when i is the chunk's length.
std::uint64_t from(std::size_t i) { return i < chunk ? ~std::uint64_t{0} << i : 0; }

}  // namespace

partresult readpart(const pass& p, const char* b, std::size_t len, bool tail, unsigned char* out,
                    std::size_t cap) {
  partresult r{len, 0, {}, 0, partresult::end};
  const target* const targets = p.targets.data();
  const std::size_t nslots = p.targets.size(), size = p.size;
  const auto all = static_cast<std::uint16_t>((1u << nslots) - 1);
  std::fill(std::begin(r.firstset), std::end(r.firstset), static_cast<std::size_t>(-1));
  std::uint16_t set = 0, seen = 0;  // slots set by the item being read, and by a closed item
  std::size_t ptr = 0, items = 0;   // the slot of the item's next data line; items closed
  unsigned char* rec = out;         // the record of the item being read
  char line[std::max<std::size_t>(inblock::maxtext, inblock::pad) + 1]{};

  // The reading loop's step for one line, begun at start: false where the part stops.
  auto step = [&](std::string_view text, std::size_t start) __attribute__((always_inline)) {
    char first = text.empty() ? '\0' : text[0];
    if (first == '&') {
      if (ptr == 0) return true;
      // The fields no line set: renewed ones cleared, the others taken over from the record
      // before, here or (for the part's first item) when stitched.
      for (auto m = static_cast<std::uint16_t>(all & ~set); m != 0; m &= m - 1) {
        auto i = static_cast<std::size_t>(std::countr_zero(m));
        field f = targets[i].f;
        if (p.renewed >> i & 1 && targets[i].how == conv::text)
          cleartext(rec + f.off, f.width - 1);
        else if (p.renewed >> i & 1)
          std::memset(rec + f.off, 0, f.width);
        else if (items > 0)
          std::memcpy(rec + f.off, rec - size + f.off, f.width);
      }
      for (auto m = static_cast<std::uint16_t>(set & ~seen); m != 0; m &= m - 1)
        r.firstset[std::countr_zero(m)] = items;
      seen |= set;
      set = 0, ptr = 0, ++items, rec += size;
      return true;
    }
    if (first == '*' || first == ';') return true;
    if (ptr == 0 && (items + 1) * size > cap) {
      r.st = partresult::full, r.used = start;
      return false;
    }
    if (ptr == nslots) {
      r.st = partresult::overlong;
      return false;
    }
    const target& t = targets[ptr];
    setfield(t, rec, text);  // a text's field whole, its last byte NUL as in every record
    set = static_cast<std::uint16_t>(set | 1u << ptr++);
    return true;
  };

  // Lines are found by the line feeds of each chunk; one that holds an odd byte, in its chunk
  // or in one before, is read byte by byte.
  std::size_t s = 0;  // where the line being found starts
  bool odd = false;   // it holds an odd byte in a chunk before
  bool going = true;
  for (std::size_t c = 0; c < len && going; c += chunk) {
    chunkscan k = scanchunk(b + c);
    if (len - c < chunk) {
      std::uint64_t keep = ~from(len - c);
      k.lf &= keep, k.odd &= keep;
    }
    if (!odd && k.odd == 0) {  // most chunks: every line in them plain
      for (std::uint64_t m = k.lf; m != 0 && going; m &= m - 1) {
        std::size_t lf = c + static_cast<std::size_t>(std::countr_zero(m));
        std::size_t n = lf - s - (lf > s && b[lf - 1] == '\r');
        going = step({b + s, std::min(n, inblock::maxtext)}, s);
        s = lf + 1;
      }
      continue;
    }
    for (std::uint64_t m = k.lf; m != 0 && going; m &= m - 1) {
      std::size_t lf = c + static_cast<std::size_t>(std::countr_zero(m));
      std::string_view text;
      if (odd || (k.odd & from(s > c ? s - c : 0) & ~from(lf - c)) != 0) {
        bool started;
        text = oddline(b + s, b + lf, line, started);
      } else {
        std::size_t n = lf - s - (lf > s && b[lf - 1] == '\r');
        text = {b + s, std::min(n, inblock::maxtext)};
      }
      going = step(text, s);
      s = lf + 1, odd = false;
    }
    odd = odd || (k.odd & from(s > c ? s - c : 0)) != 0;
  }
  if (going && tail && s < len) {
    bool started;
    std::string_view text = oddline(b + s, b + len, line, started);
    if (started) step(text, s);
  }
  r.items = items;
  r.open = set;
  for (std::size_t& f : r.firstset) f = std::min(f, items);
  return r;
}

void stitch(const pass& p, const partresult& r, unsigned char* out, unsigned char* rec,
            std::uint64_t written) {
  const std::size_t size = p.size;
  for (std::size_t i = 0; i < p.targets.size(); ++i) {
    if (p.renewed >> i & 1) continue;
    field f = p.targets[i].f;
    for (std::size_t j = 0; j < r.firstset[i]; ++j)
      std::memcpy(out + j * size + f.off, rec + f.off, f.width);
  }
  if (p.number)
    for (std::size_t j = 0; j < r.items; ++j)
      encodefixed16(out + j * size + p.number->off, static_cast<std::uint16_t>(written + j + 1));
  if (r.items > 0) {
    std::memcpy(rec, out + (r.items - 1) * size, size);
    prepare(p, rec, written + r.items);
  }
  const unsigned char* open = out + r.items * size;
  for (std::uint16_t m = r.open; m != 0; m &= m - 1) {
    field f = p.targets[static_cast<std::size_t>(std::countr_zero(m))].f;
    std::memcpy(rec + f.off, open + f.off, f.width);
  }
}

}  // namespace varnook
