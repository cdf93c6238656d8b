// For vcheck's tests and fuzzer: whether its findings on a control file agree with what
// vcompile writes from it. Every value a finding says is stored, carried over or cut is the
// value in the record written, an item called over-long is where the line model says compile
// stops (said once; what is said of the items after it is what vcompile would write if it went
// on), and one called unwritten is one that compile did not write. A file that looks like
// UTF-16 gets its one error alone.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "common/fields.h"
#include "common/kinds.h"
#include "core/bytes.h"
#include "tests/support/compiled.h"
#include "tests/support/model.h"
#include "vcheck/check.h"
#include "vcheck/head.h"

namespace varnook {

// What a check of a control file gave: its findings in order, and its summary.
struct checked {
  std::vector<finding> found;
  summary s;
};

// Checks text as kind k, reading at most step bytes a read; with every, each line of a cause its
// own finding.
inline checked checking(const kind& k, std::string_view text, std::size_t step = stepsource::npos,
                        bool every = false) {
  checked c;
  stepsource in(text, stepsource::npos, step);
  c.s = check(
      in, k, [&](const finding& f) { c.found.push_back(f); }, every);
  return c;
}

// A finding spelled out whole, so that two runs' findings can be compared.
inline std::string spelled(const finding& f) {
  std::string s = reportline("F", f) + " item " + std::to_string(f.item);
  for (const auto& [slot, v] : f.values) s += " [" + std::to_string(slot) + "]=" + v;
  return s + (f.stops ? " stops" : "");
}

// How many findings of each sort a run of agrees compared: so that a test can show that its
// control files gave something to compare.
struct tally {
  std::size_t values = 0, stops = 0, unwritten = 0;
  std::size_t beyond = 0;  // findings after the line where compile stops
};

// The line at which compile stops at an over-long item of kind k in text, told by the line
// model on its own; 0 if it does not stop.
inline std::uint64_t stopline(const kind& k, std::string_view text) {
  std::uint64_t nr = 0;
  std::size_t data = 0;
  for (const std::string& l : modellines(text)) {
    ++nr;
    char c = l.empty() ? '\0' : l[0];
    if (c == '&')
      data = 0;
    else if (c != '*' && c != ';' && data++ == k.compilepass.targets.size())
      return nr;
  }
  return 0;
}

// The first disagreement between checking text of kind k, read step bytes at a time, and
// compiling it whole; empty when they agree.
inline std::string disagreement(const kind& k, std::string_view text, std::size_t step, tally& t) {
  const compiledmem c = compilemem(k.compilepass, text);
  const result r = c.r;
  const checked v = checking(k, text, step);
  auto no = [](const finding* f, const std::string& why) {
    return (f ? spelled(*f) + ": " : std::string()) + why;
  };
  if (c.records.size() != r.count * k.compilepass.size)
    return no(nullptr, "compile wrote " + std::to_string(c.records.size()) + " bytes for " +
                           std::to_string(r.count) + " records");
  if (v.s.items != r.count)
    return no(nullptr, "vcheck counts " + std::to_string(v.s.items) + " items, compile wrote " +
                           std::to_string(r.count));
  // A file that looks like UTF-16 gets one error, about the file as a whole, and nothing more.
  const looks lk = lookat(text.substr(0, headsize));
  if (lk == looks::utf16le || lk == looks::utf16be) {
    if (v.found.size() != 1 || v.found[0].lvl != level::error || v.found[0].item != 0)
      return no(v.found.empty() ? nullptr : &v.found.back(),
                "a file in UTF-16 gets its one error and nothing more");
    return {};
  }
  const std::uint64_t stop = stopline(k, text);
  bool stopped = false;
  std::uint64_t lost = 0;  // the item an error calls not written, if any
  for (const finding& f : v.found) {
    if (f.stops) {
      if (stopped) return no(&f, "the stop is said twice");
      stopped = true;
      if (r.st != status::overlong) return no(&f, "compile did not stop at an over-long item");
      if (f.line != stop) return no(&f, "compile stops at line " + std::to_string(stop));
      if (f.item != r.count + 1) return no(&f, "compile wrote " + std::to_string(r.count));
      ++t.stops;
    }
    if (f.item == 0) continue;  // about no record
    if (f.item > r.count) {     // not written: compile stopped at or before it, or it is unended
      if (r.st == status::overlong) {
        t.beyond += f.line > stop;
        continue;
      }
      if (f.item != r.count + 1) return no(&f, "compile wrote " + std::to_string(r.count));
      if (f.lvl == level::error && f.values.empty()) lost = f.item, ++t.unwritten;
      continue;
    }
    const auto* written = reinterpret_cast<const unsigned char*>(c.records.data()) +
                          (f.item - 1) * k.compilepass.size;
    for (const auto& [slot, val] : f.values) {
      const std::string got = value(written, k.compilepass.targets[slot]);
      if (got != val) return no(&f, std::string(k.names[slot]) + " is written as \"" + got + "\"");
      ++t.values;
    }
  }
  for (const finding& f : v.found)
    if (f.item > r.count && r.st != status::overlong && f.item != lost)
      return no(&f, "it speaks of an item that no error calls unwritten");
  if (stopped != (r.st == status::overlong))
    return no(nullptr, "compile stopped at an over-long item, and no finding says so");
  return {};
}

}  // namespace varnook
