#include "vdump/align.h"

#include <algorithm>

namespace varnook {

namespace {

struct range {
  std::uint32_t a0, a1, b0, b1;  // [a0, a1) of a and [b0, b1) of b
};

// The elements found once in each of a's part and b's part of r, as pairs ordered by their
// position in a.
std::vector<pairing> uniques(std::span<const std::uint64_t> a, std::span<const std::uint64_t> b,
                             const range& r) {
  std::vector<placed> all;
  all.reserve(std::size_t{r.a1} - r.a0 + r.b1 - r.b0);
  for (std::uint32_t i = r.a0; i < r.a1; ++i) all.push_back({a[i], i, false});
  for (std::uint32_t j = r.b0; j < r.b1; ++j) all.push_back({b[j], j, true});
  sortplaced(all);
  // Each of a's elements found once in each, with its partner in b, in a's order.
  constexpr std::uint32_t none = ~std::uint32_t{0};
  std::vector<std::uint32_t> partner(std::size_t{r.a1} - r.a0, none);
  std::size_t n = 0;
  for (std::size_t i = 0; i < all.size();) {
    std::size_t e = i;
    while (e < all.size() && all[e].v == all[i].v) ++e;
    if (e - i == 2 && !all[i].inb && all[i + 1].inb) partner[all[i].at - r.a0] = all[i + 1].at, ++n;
    i = e;
  }
  std::vector<placed>().swap(all);
  std::vector<pairing> found;
  found.reserve(n);
  for (std::uint32_t i = 0; i < partner.size(); ++i)
    if (partner[i] != none) found.emplace_back(r.a0 + i, partner[i]);
  return found;
}

// Puts p in order of the byte of each value at shift, in place: start takes where each of the
// 256 runs starts, and where the last ends.
void bybyte(std::span<placed> p, int shift, std::size_t (&start)[257]) {
  std::fill(start, start + 257, 0);
  for (const placed& e : p) ++start[(e.v >> shift & 0xFF) + 1];
  for (std::size_t d = 0; d < 256; ++d) start[d + 1] += start[d];
  std::size_t next[256];
  std::copy(start, start + 256, next);
  for (std::size_t d = 0; d < 256; ++d)
    while (next[d] < start[d + 1]) {
      placed& e = p[next[d]];
      const std::size_t to = e.v >> shift & 0xFF;
      if (to == d)
        ++next[d];
      else
        std::swap(e, p[next[to]++]);
    }
}

void sortshort(std::span<placed> p) {
  std::sort(p.begin(), p.end(), [](const placed& x, const placed& y) {
    return x.v != y.v ? x.v < y.v : x.inb < y.inb;
  });
}

// The longest run of p whose second positions increase too.
std::vector<pairing> increasing(const std::vector<pairing>& p) {
  std::vector<std::uint32_t> tops;  // tops[l]: the index in p ending the best run of l + 1
  std::vector<std::uint32_t> back(p.size());
  for (std::uint32_t i = 0; i < p.size(); ++i) {
    // Most runs only grow: the search is needed only where p[i] does not extend the longest.
    auto at =
        !tops.empty() && p[tops.back()].second < p[i].second
            ? tops.end()
            : std::lower_bound(tops.begin(), tops.end(), p[i].second,
                               [&](std::uint32_t t, std::uint32_t v) { return p[t].second < v; });
    back[i] = at == tops.begin() ? i : *(at - 1);
    if (at == tops.end())
      tops.push_back(i);
    else
      *at = i;
  }
  std::vector<pairing> run;
  if (tops.empty()) return run;
  for (std::uint32_t i = tops.back();; i = back[i]) {
    run.push_back(p[i]);
    if (back[i] == i) break;
  }
  std::reverse(run.begin(), run.end());
  return run;
}

// The fewest removals and insertions that turn a's part of r into b's, if there are at most
// maxedits of them (fewer in a long part, so that the work stays below maxwork), found by
// following the furthest reach on each diagonal for each number d of them (Myers' greedy
// method); adds the pairs they leave in place to out. The reach after each d is kept to trace
// the way back: d * d positions in all.
void fewest(std::span<const std::uint64_t> a, std::span<const std::uint64_t> b, const range& r,
            std::vector<pairing>& out) {
  const std::int64_t n = r.a1 - r.a0, m = r.b1 - r.b0;
  const std::int64_t maxd = std::min<std::int64_t>(maxedits, maxwork / (n + m));
  std::vector<std::int64_t> reach(static_cast<std::size_t>(2 * maxd + 3));
  auto at = [&](std::int64_t k) -> std::int64_t& {
    return reach[static_cast<std::size_t>(k + maxd + 1)];
  };
  std::vector<std::int64_t> kept;  // reach on diagonals -d to d after each d
  auto was = [&](std::int64_t d, std::int64_t k) {
    return kept[static_cast<std::size_t>(d * d + k + d)];
  };
  // Whether the way to diagonal k after e edits came down from diagonal k + 1.
  auto down = [&](std::int64_t e, std::int64_t k, auto reached) {
    return k == -e || (k != e && reached(k - 1) < reached(k + 1));
  };
  for (std::int64_t d = 0; d <= maxd; ++d) {
    for (std::int64_t k = -d; k <= d; k += 2) {
      std::int64_t x = down(d, k, at) ? at(k + 1) : at(k - 1) + 1;
      while (x < n && x - k < m && a[r.a0 + x] == b[r.b0 + x - k]) ++x;
      at(k) = x;
      if (x < n || x - k < m) continue;
      std::vector<pairing> back;  // from the end: each edit's run of equal elements, then the edit
      auto keep = [&](std::int64_t from, std::int64_t diag) {
        for (; x > from; --x) back.emplace_back(r.a0 + x - 1, r.b0 + x - 1 - diag);
      };
      for (std::int64_t e = d, kk = k; e > 0; --e) {
        auto before = [&](std::int64_t j) { return was(e - 1, j); };
        const bool fromabove = down(e, kk, before);
        const std::int64_t pk = fromabove ? kk + 1 : kk - 1, px = was(e - 1, pk);
        keep(fromabove ? px : px + 1, kk);
        x = px, kk = pk;
      }
      keep(0, 0);
      out.insert(out.end(), back.rbegin(), back.rend());
      return;
    }
    for (std::int64_t k = -d; k <= d; ++k) kept.push_back(at(k));
  }
}

}  // namespace

// The values are fingerprints, spread evenly: the runs of one top byte are about as long as a
// cache holds, and those of the next byte short.
void sortplaced(std::span<placed> p) {
  std::size_t top[257];
  bybyte(p, 56, top);
  for (std::size_t d = 0; d < 256; ++d) {
    std::span<placed> run = p.subspan(top[d], top[d + 1] - top[d]);
    if (run.size() < 1024) {
      sortshort(run);
      continue;
    }
    std::size_t second[257];
    bybyte(run, 48, second);
    for (std::size_t e = 0; e < 256; ++e)
      sortshort(run.subspan(second[e], second[e + 1] - second[e]));
  }
}

std::vector<pairing> align(std::span<const std::uint64_t> a, std::span<const std::uint64_t> b) {
  std::vector<pairing> out;
  std::vector<range> work{
      {0, static_cast<std::uint32_t>(a.size()), 0, static_cast<std::uint32_t>(b.size())}};
  while (!work.empty()) {
    range r = work.back();
    work.pop_back();
    for (; r.a0 < r.a1 && r.b0 < r.b1 && a[r.a0] == b[r.b0]; ++r.a0, ++r.b0)
      out.emplace_back(r.a0, r.b0);
    for (; r.a0 < r.a1 && r.b0 < r.b1 && a[r.a1 - 1] == b[r.b1 - 1]; --r.a1, --r.b1)
      out.emplace_back(r.a1 - 1, r.b1 - 1);
    if (r.a0 == r.a1 || r.b0 == r.b1) continue;
    std::vector<pairing> anchors = increasing(uniques(a, b, r));
    if (anchors.empty()) {
      fewest(a, b, r, out);
      continue;
    }
    std::uint32_t a0 = r.a0, b0 = r.b0;
    for (const pairing& p : anchors) {
      out.push_back(p);
      work.push_back({a0, p.first, b0, p.second});
      a0 = p.first + 1, b0 = p.second + 1;
    }
    work.push_back({a0, r.a1, b0, r.b1});
  }
  // In a's order: each element of a is in one pair at most, so each has its place.
  constexpr std::uint32_t none = ~std::uint32_t{0};
  std::vector<std::uint32_t> to(a.size(), none);
  for (const pairing& p : out) to[p.first] = p.second;
  std::size_t n = 0;
  for (std::uint32_t i = 0; i < to.size(); ++i)
    if (to[i] != none) out[n++] = {i, to[i]};
  out.resize(n);
  return out;
}

}  // namespace varnook
