// Checks a control file as vcompile reads it, line by line, for what will be compiled otherwise
// than the operator most likely meant.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "common/kinds.h"
#include "core/bytes.h"

namespace varnook {

struct finding {
  std::uint64_t line;   // physical line, from 1
  std::size_t col = 0;  // column, from 1; 0 when none helps
  bool error = false;   // the shop loses data; otherwise compiled, but not as written
  std::string what;
  // What the finding says vcompile writes: item (from 1) is the record it speaks of, 0 if none;
  // each value is that of a slot's field in it, as fields' value() spells it. An error about an
  // item that values nothing says it is not written; stops, that vcompile stops at it.
  std::uint64_t item = 0;
  std::vector<std::pair<std::size_t, std::string>> values;
  bool stops = false;
};

struct summary {
  std::uint64_t items = 0;                 // records vcompile writes
  std::uint64_t errors = 0, warnings = 0;  // a read error counts as an error
  bool readerr = false;                    // the file could not be read to its end
};

// Checks the control file in of kind k, giving each finding to out in the order of its lines;
// but what is found in the blank lines that open an item, kept back until a later line of the
// item shows that they are not blank lines at the end of the file, follows what is found in the
// comments among them.
summary check(source& in, const kind& k, const std::function<void(const finding&)>& out);

// A finding as a line of the report about the file named name.
std::string reportline(const std::string& name, const finding& f);

// The summary of the file named name as the last line of its report.
std::string summaryline(const std::string& name, const summary& s);

}  // namespace varnook
