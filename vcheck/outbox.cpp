/*
 * Passes findings on at once until a cause begins to be gathered; from then on they wait, numbered
 * by arrival, so that finish can give them out in the order they came. Findings about an item can
 * be held before that, until release sends them down the same path or drop discards them. finish
 * must be called at the end, or whatever was gathered or queued is never reported.
 */
#include "vcheck/outbox.h"

#include <algorithm>

#include "common/report.h"

namespace varnook {

namespace {

std::string alone(const gist& g) {
  if (!g.one.empty()) return g.one;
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
  auto at = gathered_.end();
  if (g) {
    at = std::find_if(gathered_.begin(), gathered_.end(),
                      [&](const gathered& x) { return x.g.key == g->key; });
    // With every line wanted, or the table full and this cause new, the finding gets its whole
    // text and goes on as an ordinary one.
    if (every_ || (at == gathered_.end() && gathered_.size() == most))
      f.what = alone(*g), g.reset();
  }
  if (!g) return queue(std::move(f));
  if (at == gathered_.end()) at = gathered_.insert(gathered_.end(), {*g, 0, {}, {}});
  // Each line is counted, but only the first three are kept, so a cause on thousands of lines
  // takes little memory.
  if (at->lines++ < shown) {
    at->examples += (at->examples.empty() ? "" : ", ") + atline(g->example, f.line);
    f.what = alone(*g);
    at->firsts.push_back({next_++, std::move(f)});
  }
}

void outbox::queue(finding f) {
  if (gathered_.empty()) return give(f);  // nothing gathered to come before it
  queued_.push_back({next_++, std::move(f)});
  if (queued_.size() < waiting) return;
  // Past this many the order of the lines gives way to bounded memory.
  for (const placed& p : queued_) give(p.f);
  queued_.clear();
}

void outbox::give(const finding& f) {
  ++(f.lvl == level::error ? sum_.errors : sum_.warnings);
  // A gathered finding counts once in the totals; the lines it stands for are summed apart.
  if (f.lines > 1) {
    auto& s = f.lvl == level::error ? sum_.errorspread : sum_.warningspread;
    ++s.findings;
    s.lines += f.lines;
  }
  out_(f);
}

void outbox::release() {
  // Cleared before the loop, or take would add to held_ while it is being walked.
  holding_ = false;
  for (auto& [f, g] : held_) take(std::move(f), std::move(g));
  held_.clear();
}

void outbox::drop() {
  holding_ = false;
  held_.clear();
}

void outbox::finish() {
  std::vector<placed> last = std::move(queued_);
  queued_.clear();
  for (gathered& x : gathered_) {
    if (x.lines <= shown) {
      for (placed& p : x.firsts) last.push_back(std::move(p));
      continue;
    }
    placed p = std::move(x.firsts.front());
    const gist& g = x.g;
    p.f.what = g.head + " on " + count(x.lines, "line") + ": " + g.lead + x.examples +
               " and so on; " + (g.many.empty() ? g.tail : g.many) +
               "; vcheck --all lists every line";
    p.f.lines = x.lines;
    last.push_back(std::move(p));
  }
  gathered_.clear();
  // In the order they came, as if none had waited.
  std::sort(last.begin(), last.end(), [](const placed& a, const placed& b) { return a.nr < b.nr; });
  for (const placed& p : last) give(p.f);
}

}  // namespace varnook
