// The mechanical repairs of a control file that lose nothing: its text brought to code page 437,
// line ends that vcompile reads, and terminator and comment lines freed of the blanks before them.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "vcheck/check.h"

namespace varnook {

struct repaired {
  std::string bytes;  // the file as repaired
  // Each change, a note, in the order of the lines of bytes; and each character that code page
  // 437 has no glyph for, an error at its line and column in the file as given.
  std::vector<finding> told;
  bool whole = true;  // no such character: bytes may replace the file
};

// Repairs a control file: removes a byte-order mark; converts UTF-16, UTF-8 and, when the text
// most likely is, Windows-1252 to code page 437, with replace giving each character that code
// page 437 lacks as its stand-in where it has one (vcheck/standin.h); ends the lines that only
// carriage returns end with CR LF, where a line holds two or more of them or the file has no line
// feed at all; removes the blanks before "&", "*" and ";" at the start of a line. Other line ends,
// and every other byte, are kept.
repaired fix(std::string_view bytes, bool replace = false);

}  // namespace varnook
