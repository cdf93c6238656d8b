// The control-file reader: one reading loop for every pass, the bounded text copy and the
// two number conversions that turn a data line into a field.
#pragma once

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "blocks.h"
#include "io.h"
#include "records.h"

// How a data line fills its field.
enum class conv : unsigned char { text, real, integer };

// What one slot of an item fills: a text field takes at most width - 1 characters.
struct slot {
  conv how;
  field f;
};

// One compile pass, described as data.
struct pass {
  std::string_view ctl, out;    // file names as messages show them
  std::size_t size;             // bytes of one record
  std::span<const slot> slots;  // slot i fills slots[i]; slot slots.size() is over-long
  std::string_view overlong;    // the message for an item with too many data lines
  std::optional<field> echo;    // a text field printed after that message
  // Renews the working record before the first item and after each of the written ones.
  void (*renew)(unsigned char* rec, std::uint64_t written);
};

enum class status { ok, overlong, readerr, writeerr };

struct result {
  status st;
  std::uint64_t count;  // records written
};

// Compiles the control file in, writing a record from rec to out each time an item closes.
// The records written before any stop are all given to out.
result compile(source& in, sink& out, const pass& p, unsigned char* rec);

// What a line held beyond its text, as the reader met it.
struct linefacts {
  std::size_t len = 0;  // characters before its line feed, carriage returns not counted
  std::size_t nul = 0;  // the column of its first NUL, 0 if none
  std::size_t cr = 0;   // the column of its first carriage return not before its line feed, or 0
  std::size_t crs = 0;  // how many such carriage returns it holds
  bool lf = true;       // it ended with a line feed, not with the file
};

// One line as the reading loop handled it.
struct seenline {
  std::uint64_t nr;  // physical line number, from 1
  enum kind { terminator, comment, data } k;
  std::size_t slot;       // of a data line: the slot it filled, or slots.size() where it stopped
  bool closes;            // a terminator that wrote the item
  std::string_view text;  // as read
  linefacts facts;
};

// Watches the reading loop of a pass, line by line.
class observer {
 public:
  virtual ~observer() = default;
  // After the loop handled l; rec is the working record after a data line's slot action, or the
  // record as written for a terminator that closes an item.
  virtual void line(const seenline& l, const unsigned char* rec) = 0;
  // At the end of the file; open when data lines were read after the last terminator.
  virtual void end(bool open) = 0;
};

// Runs the reading loop of compile over in, showing o each line, and writes no record.
result observe(source& in, const pass& p, unsigned char* rec, observer& o);

// Splits a control file into lines: carriage returns are dropped, a Ctrl-Z ends the file,
// and a line's text is its first 79 characters up to a NUL; the rest of the line is skipped.
class lines {
 public:
  // Reads the first block of in at once; a read error shows at the first call of next. With
  // withfacts, facts tells about each line read.
  explicit lines(source& in, bool withfacts = false)
      : in_(in), b_(&in_.next()), withfacts_(withfacts) {}
  enum got { line, end, error };
  // Reads the next line into text, valid until the next call; readable bytes follow the start
  // of text to past the longest text a field holds.
  got next(std::string_view& text);
  static constexpr std::size_t maxtext = block::maxtext, readable = block::pad;
  // The facts of the line that next has just read into text, if constructed withfacts.
  linefacts facts(std::string_view text) const;

 private:
  got slownext(std::string_view& text);  // any line, copied into dataline_
  // Adds the bytes [p, e) of the line being read slowly to slow_.
  void addfacts(const char* p, const char* e);

  blocks in_;
  const block* b_;        // the block being split
  std::size_t pos_ = 0;   // in b_
  std::size_t next_ = 0;  // the next of b_'s split lines to give
  bool withfacts_;
  linefacts slow_;  // of the line read slowly
  // Carriage returns just met, not yet known to stand before a line feed, and the first's column.
  std::size_t crs_ = 0, crcol_ = 0;
  char dataline_[std::max(maxtext + 2, readable)]{};
};

// Copies source into the first len bytes of target, NUL-padded; byte len becomes NUL when
// source has len or more characters and is left as it was otherwise.
void strnncpy(unsigned char* target, std::string_view source, std::size_t len);

// True when puttext may fill each text field of slots from a line: the bytes that lines
// promises readable from a text's start reach past the field's last character.
constexpr bool inreach(std::span<const slot> slots) {
  return std::all_of(slots.begin(), slots.end(), [](const slot& s) {
    return s.how != conv::text || s.f.width - 1 <= lines::readable;
  });
}

// As strnncpy, for the text of a line: it holds no NUL, and the readable bytes from its start
// that lines promises go past len. It reads them all, so that it can copy without a branch on
// the text's length.
void puttext(unsigned char* target, std::string_view text, std::size_t len);

// The bits of the 32-bit real that the decimal number at the start of s rounds to, correctly,
// for a text of any length; 0 if there is none (0x80000000 behind a minus). Worked out with
// integers alone, so that every build stores the same bits.
std::uint32_t realbits(std::string_view s);

// The real of realbits as a float, for hosted programs that show or compute with it; the passes
// store realbits, since a 32-bit x86 returns a float in a floating-point register.
inline float realconv(std::string_view s) { return std::bit_cast<float>(realbits(s)); }

// The decimal integer at the start of s, accumulated in 32 bits, low 16 bits kept.
std::int16_t intconv(std::string_view s);

// Where the text of the number that realconv or intconv reads from s ends; 0 if it reads none.
std::size_t realend(std::string_view s);
std::size_t intend(std::string_view s);
