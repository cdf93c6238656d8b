// The rules of the check, one for each finding: what each looks at, when it fires and what it
// says. A rule reads what the compiler's own reading loop saw (the line, the working record)
// and the facts the check keeps of the item and the file; it changes none of them, and gives
// its findings to the outbox, which holds and gathers them.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "common/kinds.h"
#include "core/reader.h"
#include "vcheck/outbox.h"

namespace varnook {

// What a data line looks like, for telling where an item most likely begins.
enum class shape : unsigned char { blank, number, text };

// What made the first line of an item a data line, moving every later line one field down.
enum class opener : unsigned char { text, blank, blanked, hash, bom };

// What the check knows of the item being read.
struct itemfacts {
  std::uint64_t nr = 1;     // the item, from 1
  std::uint64_t begun = 0;  // the line of its first data line
  std::size_t filled = 0;   // the data lines that filled a slot
  bool blank = false;       // its data lines are all blank so far
  opener first = opener::text;
  std::size_t blanks = 0;  // of an opener::blanked first line: the blanks before its sign
  char sign = 0;           // and the sign
  // The shape of its data lines and where each stands, as far as an item that follows it
  // within it could reach: its slots and as many lines again as every item gives.
  struct seen {
    std::uint64_t nr;
    shape sh;
  };
  std::array<seen, 16> shapes;
  std::size_t nshapes = 0;
};

// What the check knows of the file.
struct filefacts {
  bool bom = false;        // a UTF-8 byte-order mark begins the first line
  bool cp1252 = false;     // a text line before was most likely in Windows-1252
  std::uint32_t set = 0;   // the slots that some line has filled, a bit each
  std::uint64_t last = 0;  // the line seen last, and whether a line feed ended it
  bool lf = true;
  std::uint64_t stop = 0;   // the line where compile stops at an over-long item, or 0
  bool open = false;        // at the end: data lines after the last terminator
  std::uint64_t items = 0;  // at the end: the records compile writes
  bool behind = false;      // at the end: bytes stand behind a Ctrl-Z
  bool readerr = false;     // at the end: the file could not be read to its end
};

// What a rule is shown.
struct seen {
  const kind& k;
  const seenline* l;         // the line; null for a rule of the file
  const unsigned char* rec;  // the working record, or the record written
  const itemfacts& item;
  const filefacts& file;
};

enum class scope {
  line,    // every line
  filled,  // a data line that fills a slot
  past,    // a data line beyond an item's last slot: where compile stops, and on
  text,    // a data line that fills a text slot
  number,  // a data line that fills a number slot
  item,    // a terminator line that closes an item
  file,    // the end of the file
};

struct rule {
  scope on;
  // Gives out what it finds; true when the line needs no later rule of its scope.
  bool (*run)(const seen& s, outbox& out);
};

// Every rule, in the order their findings on one line are given.
extern const std::span<const rule> rules;

// The finding that a file in UTF-16 gets, alone.
finding utf16finding();

// How a text line's bytes are most likely meant; known, when the file has shown Windows-1252.
enum class form { cp437, utf8, cp1252 };
form formof(std::string_view text, bool known);

// The text of a data line as the file holds it, a byte-order mark on line 1 left out.
std::string_view filetext(const seenline& l, const filefacts& f);

// The shape of a data line's text.
shape shapeof(std::string_view text);

// True when s is nothing but spaces and tabs.
bool blankline(std::string_view s);

// Where the first character of s that is not a space or tab stands, or s.size().
std::size_t lead(std::string_view s);

}  // namespace varnook
