#include "vcheck/outbox.h"

#include <algorithm>

#include "common/report.h"

namespace varnook {

namespace {

std::string alone(const gist& g) {
  std::string s = g.head + ": " + g.lead + g.example;
  if (!g.tail.empty()) s += "; " + g.tail;
  return s;
}

std::string atline(const std::string& example, std::uint64_t line) {
  return example + " (line " + std::to_string(line) + ")";
}

}  // namespace

void outbox::take(finding f, std::optional<gist> g) {
  // Only what is about the item is held: its lines are few, the comments among them are not.
  if (holding_ && f.item != 0) {
    held_.emplace_back(std::move(f), std::move(g));
    return;
  }
  if (!g) return give(f);
  auto same = [&](const gathered& x) { return x.g.key == g->key; };
  auto at = std::find_if(gathered_.begin(), gathered_.end(), same);
  if (every_ || (at == gathered_.end() && gathered_.size() == most)) {
    f.what = alone(*g);
    return give(f);
  }
  if (at == gathered_.end()) at = gathered_.insert(gathered_.end(), {*g, 0, {}, {}});
  if (at->lines++ < shown) {
    at->examples += (at->examples.empty() ? "" : ", ") + atline(g->example, f.line);
    f.what = alone(*g);
    at->firsts.push_back(std::move(f));
  }
}

void outbox::give(const finding& f) {
  ++(f.lvl == level::error ? sum_.errors : sum_.warnings);
  if (f.lines > 1) {
    auto& s = f.lvl == level::error ? sum_.errorspread : sum_.warningspread;
    ++s.findings;
    s.lines += f.lines;
  }
  out_(f);
}

void outbox::release() {
  holding_ = false;
  for (auto& [f, g] : held_) take(std::move(f), std::move(g));
  held_.clear();
}

void outbox::drop() {
  holding_ = false;
  held_.clear();
}

void outbox::finish() {
  std::vector<finding> last;  // in the order of their lines
  for (gathered& x : gathered_) {
    if (x.lines <= shown) {
      for (finding& f : x.firsts) last.push_back(std::move(f));
      continue;
    }
    finding f = std::move(x.firsts.front());
    const gist& g = x.g;
    f.what = g.head + " on " + count(x.lines, "line") + ": " + g.lead + x.examples +
             " and so on; " + (g.many.empty() ? g.tail : g.many) +
             "; vcheck --all lists every line";
    f.lines = x.lines;
    last.push_back(std::move(f));
  }
  gathered_.clear();
  std::stable_sort(last.begin(), last.end(),
                   [](const finding& a, const finding& b) { return a.line < b.line; });
  for (const finding& f : last) give(f);
}

}  // namespace varnook
