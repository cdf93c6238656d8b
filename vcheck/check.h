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

enum class level { note, warning, error };

struct finding {
  // physical line, from 1: the first of them where it stands for several; 0 for the file
  std::uint64_t line;
  std::size_t col = 0;  // column, from 1; 0 when none helps
  // error: the shop loses data; warning: compiled, but not as written; note: a repair
  level lvl = level::warning;
  std::string what;
  // What the finding says vcompile writes: item (from 1) is the record it speaks of, 0 if none;
  // each value is that of a slot's field in it, as fields' value() spells it. An error about an
  // item that values nothing says it is not written; stops, that vcompile stops at it. Items
  // after that one are not written either: what is said of them is what vcompile would write
  // if it went on. A finding that stands for one cause on several lines speaks of its first.
  std::uint64_t item = 0;
  std::vector<std::pair<std::size_t, std::string>> values;
  bool stops = false;
  std::uint64_t lines = 1;  // the lines it stands for
};

struct summary {
  std::uint64_t items = 0;                 // records vcompile writes
  std::uint64_t errors = 0, warnings = 0;  // findings, one for each cause; a read error is one
  // Of those, the ones that stand for one cause on several lines, and the lines they cover.
  struct spread {
    std::uint64_t findings = 0, lines = 0;
  } errorspread, warningspread;
  bool readerr = false;  // the file could not be read to its end
};

// Checks the control file in of kind k, giving each finding to out in the order of its lines,
// but for these: what is found in the blank lines that open an item, kept back until a later
// line of the item shows that they are not blank lines at the end of the file, follows what is
// found in the comments among them; and what an item's lines show together comes at its end. A
// cause found on more than three lines (an encoding, a column of decimal commas) is one finding
// at its first line, unless every is set, which gives each line its own; the findings after it
// wait for the end of the file, up to a bounded number, past which they are given at once. A
// file in UTF-16 gets that one finding.
summary check(source& in, const kind& k, const std::function<void(const finding&)>& out,
              bool every = false);

// A finding as a line of the report about the file named name, the name escaped for a terminal:
// "NAME:LINE[:COLUMN]: LEVEL: TEXT", or "NAME: LEVEL: TEXT" for one about the whole file.
std::string reportline(const std::string& name, const finding& f);

// The summary of the file of kind k named name as the last line of its report: items, errors
// and warnings, and of these how many stand for a cause on several lines, and on how many.
std::string summaryline(const std::string& name, const kind& k, const summary& s);

}  // namespace varnook
