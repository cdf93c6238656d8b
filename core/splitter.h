// Splits a control file into lines: carriage returns are dropped, a Ctrl-Z ends the file, and a
// line's text is its first 79 characters up to a NUL; the rest of the line is skipped.
#pragma once

#include <algorithm>
#include <cstddef>
#include <string_view>

#include "core/blocks.h"
#include "core/bytes.h"

namespace varnook {

// What a line held beyond its text, as the splitter met it.
struct linefacts {
  std::size_t len = 0;  // characters before its line feed, carriage returns not counted
  std::size_t nul = 0;  // the column of its first NUL, 0 if none
  std::size_t cr = 0;   // the column of its first carriage return not before its line feed, or 0
  std::size_t crs = 0;  // how many such carriage returns it holds
  bool lf = true;       // it ended with a line feed, not with the file
};

class splitter {
 public:
  // Reads the first block of in into mem at once; a read error shows at the first call of next.
  // With withfacts, facts tells about each line read.
  splitter(source& in, inblock mem, bool withfacts = false)
      : in_(in, mem), b_(&in_.next()), withfacts_(withfacts) {}
  enum class got { line, end, error };
  // Reads the next line into text, valid until the next call; readable bytes follow the start
  // of text to past the longest text a field holds.
  got next(std::string_view& text) {
    if (next_ < b_->nlines) {  // split ahead: read where it lies
      text = {b_->buf + b_->at[next_], b_->textlen[next_]};
      ++next_;
      return got::line;
    }
    return nextslowly(text);
  }
  static constexpr std::size_t maxtext = inblock::maxtext, readable = inblock::pad;
  // The facts of the line that next has just read into text, if constructed withfacts.
  linefacts facts(std::string_view text) const;

 private:
  got nextslowly(std::string_view& text);  // a line not split ahead
  got slownext(std::string_view& text);    // any line, copied into dataline_
  // Adds the bytes [p, e) of the line being read slowly to slow_.
  void addfacts(const char* p, const char* e);

  blockreader in_;
  const inblock* b_;      // the block being split
  std::size_t pos_ = 0;   // in b_
  std::size_t next_ = 0;  // the next of b_'s split lines to give
  bool withfacts_;
  linefacts slow_;  // of the line read slowly
  // Carriage returns just met, not yet known to stand before a line feed, and the first's column.
  std::size_t crs_ = 0, crcol_ = 0;
  char dataline_[std::max(maxtext + 2, readable)]{};
};

}  // namespace varnook
