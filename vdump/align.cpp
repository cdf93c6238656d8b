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
  struct entry {
    std::uint64_t v;
    std::uint32_t at;
    bool inb;
  };
  std::vector<entry> all;
  all.reserve(std::size_t{r.a1} - r.a0 + r.b1 - r.b0);
  for (std::uint32_t i = r.a0; i < r.a1; ++i) all.push_back({a[i], i, false});
  for (std::uint32_t j = r.b0; j < r.b1; ++j) all.push_back({b[j], j, true});
  std::sort(all.begin(), all.end(),
            [](const entry& x, const entry& y) { return x.v != y.v ? x.v < y.v : x.inb < y.inb; });
  std::vector<pairing> found;
  for (std::size_t i = 0; i < all.size();) {
    std::size_t e = i;
    while (e < all.size() && all[e].v == all[i].v) ++e;
    if (e - i == 2 && !all[i].inb && all[i + 1].inb) found.emplace_back(all[i].at, all[i + 1].at);
    i = e;
  }
  std::sort(found.begin(), found.end());
  return found;
}

// The longest run of p whose second positions increase too.
std::vector<pairing> increasing(const std::vector<pairing>& p) {
  std::vector<std::uint32_t> tops;  // tops[l]: the index in p ending the best run of l + 1
  std::vector<std::uint32_t> back(p.size());
  for (std::uint32_t i = 0; i < p.size(); ++i) {
    auto at = std::lower_bound(tops.begin(), tops.end(), p[i].second,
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

// The longest common subsequence of a small range, by the table of its prefixes.
void exact(std::span<const std::uint64_t> a, std::span<const std::uint64_t> b, const range& r,
           std::vector<pairing>& out) {
  const std::size_t n = r.a1 - r.a0, m = r.b1 - r.b0;
  std::vector<std::uint32_t> len((n + 1) * (m + 1));  // of the suffixes from (i, j)
  auto at = [&](std::size_t i, std::size_t j) -> std::uint32_t& { return len[i * (m + 1) + j]; };
  for (std::size_t i = n; i-- > 0;)
    for (std::size_t j = m; j-- > 0;)
      at(i, j) =
          a[r.a0 + i] == b[r.b0 + j] ? at(i + 1, j + 1) + 1 : std::max(at(i + 1, j), at(i, j + 1));
  for (std::size_t i = 0, j = 0; i < n && j < m;) {
    if (a[r.a0 + i] == b[r.b0 + j]) {
      out.emplace_back(r.a0 + i, r.b0 + j);
      ++i, ++j;
    } else if (at(i + 1, j) >= at(i, j + 1)) {
      ++i;
    } else {
      ++j;
    }
  }
}

}  // namespace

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
      if (std::uint64_t{r.a1 - r.a0} * (r.b1 - r.b0) <= dpcells) exact(a, b, r, out);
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
  std::sort(out.begin(), out.end());
  return out;
}

}  // namespace varnook
