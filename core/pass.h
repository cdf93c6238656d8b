// One compile pass described as data: which field each slot of an item fills, how the working
// record is prepared, and what is said of an item with too many lines.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <string_view>

#include "core/convert.h"
#include "core/records.h"
#include "core/splitter.h"

namespace varnook {

// How a data line fills its field.
enum class conv : unsigned char { text, real, integer };

// The field a slot fills and how: a text field takes at most width - 1 characters.
struct target {
  conv how;
  field f;
};

struct pass {
  std::string_view ctl, out;        // file names as messages show them
  std::size_t size;                 // bytes of one record
  std::span<const target> targets;  // slot i fills targets[i]; slot targets.size() is over-long
  std::string_view overlong;        // the message for an item with too many data lines
  const field* overlongtext;        // a text field printed after that message, or null
  // The slots whose fields are cleared for each item (bit i for slot i); every other field
  // keeps the previous item's value until a line sets it.
  std::uint16_t renewed;
  // The field that numbers the records from 1, in 16 bits; null when none does.
  const field* number;
};

// Sets the field of t in rec from the text of a data line.
inline void setfield(const target& t, unsigned char* rec, std::string_view text) {
  unsigned char* at = rec + t.f.off;
  switch (t.how) {
    case conv::text:
      puttext(at, text, t.f.width - 1);
      break;
    case conv::real:
      encodefixed32(at, realline(text));
      break;
    case conv::integer:
      encodefixed16(at, static_cast<std::uint16_t>(intconv(text)));
      break;
  }
}

// Prepares the working record rec of p for the item after the first written ones: its renewed
// fields cleared, its number set. A text field holds its text and NUL bytes only, so after the
// first clear a field that starts with a NUL is clear already.
inline void prepare(const pass& p, unsigned char* rec, std::uint64_t written) {
  for (std::size_t i = 0; i < p.targets.size(); ++i) {
    field f = p.targets[i].f;
    if ((p.renewed >> i & 1) && (written == 0 || rec[f.off] != 0))
      std::memset(rec + f.off, 0, f.width);
  }
  if (p.number) encodefixed16(rec + p.number->off, static_cast<std::uint16_t>(written + 1));
}

// True when puttext may fill each text field of targets from a line: the bytes that the splitter
// promises readable from a text's start cover the whole field.
constexpr bool textsreadable(std::span<const target> targets) {
  return std::all_of(targets.begin(), targets.end(), [](const target& t) {
    return t.how != conv::text || t.f.width <= splitter::readable;
  });
}

}  // namespace varnook
