// Where every finding of a check goes on its way to the report: the one place that holds
// findings back, gathers those of one cause, and counts what is given out.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "vcheck/check.h"

namespace varnook {

// The message of a finding that may stand for one cause on many lines, in its parts: alone it
// reads "head: lead example; tail", for n lines (more than outbox::shown) "head on n lines: lead
// example (line a), example (line b), example (line c) and so on; many". Findings of one key
// are one cause.
struct gist {
  std::uint64_t key;
  std::string head, lead, example, tail;
  std::string many;  // the tail for several lines; empty when it is tail
  std::string one;   // the text alone, where it says more than "head: lead example; tail"
};

class outbox {
 public:
  // Gives findings to out and counts them in s; with every, each line its own finding.
  outbox(const std::function<void(const finding&)>& out, bool every, summary& s)
      : out_(out), every_(every), sum_(s) {}
  // A finding whose text is whole.
  void put(finding f) { take(std::move(f), std::nullopt); }
  // A finding whose text is g's: gathered with the others of g's key.
  void put(finding f, gist g) { take(std::move(f), std::move(g)); }
  // From now on keeps back each finding about an item, until release or drop.
  void hold() { holding_ = true; }
  // Puts what was kept back, and keeps nothing back from now on.
  void release();
  // Forgets what was kept back, and keeps nothing back from now on.
  void drop();
  // Gives out each cause gathered, as one finding.
  void finish();

 private:
  void take(finding f, std::optional<gist> g);
  // Gives f out, or keeps it in its place after a cause being gathered.
  void queue(finding f);
  void give(const finding& f);

  // A finding kept back, and its place among all that came.
  struct placed {
    std::uint64_t nr;
    finding f;
  };
  struct gathered {
    gist g;
    std::uint64_t lines = 0;
    std::vector<placed> firsts;  // the first lines' findings, each whole
    std::string examples;        // their examples, each with its line
  };
  // At most this many causes are gathered at once; findings of any more are given alone.
  static constexpr std::size_t most = 64;
  // At most this many findings wait behind a cause being gathered, to keep the order of lines.
  static constexpr std::size_t waiting = 4096;
  // At most this many lines of a cause are shown; a cause on no more lines than that gives
  // each line its own finding, which says more than the one of many.
  static constexpr std::size_t shown = 3;

  const std::function<void(const finding&)>& out_;
  bool every_;
  summary& sum_;
  bool holding_ = false;
  std::vector<std::pair<finding, std::optional<gist>>> held_;
  std::vector<gathered> gathered_;
  std::vector<placed> queued_;  // what came after the first cause gathered
  std::uint64_t next_ = 0;      // the place of the next finding kept back
};

}  // namespace varnook
