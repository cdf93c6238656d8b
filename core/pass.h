// One compile pass described as data: which field each slot of an item fills, how the working
// record is prepared, and what is said of an item with too many lines.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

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
  // Prepares the working record before the first item and after each written one; may be null.
  void (*prepare)(unsigned char* rec, std::uint64_t written);
};

// True when puttext may fill each text field of targets from a line: the bytes that the splitter
// promises readable from a text's start reach past the field's last character.
constexpr bool textsreadable(std::span<const target> targets) {
  return std::all_of(targets.begin(), targets.end(), [](const target& t) {
    return t.how != conv::text || t.f.width - 1 <= splitter::readable;
  });
}

}  // namespace varnook
