/*
 * Turns a stream of bytes into rows of cells through one buffer that refills on demand. Looking
 * ahead consumes nothing, so the separator can be told from the first row before that row is
 * split. A failed read looks like the end of the text to the splitting code, which must check for
 * failure before trusting an end.
 */
#include "vdump/rows.h"

#include <algorithm>
#include <cerrno>

#include "common/report.h"

namespace varnook {

int rows::peek(std::size_t i) {
  if (pos_ + i < buf_.size()) return static_cast<unsigned char>(buf_[pos_ + i]);
  while (pos_ + i >= buf_.size() && !end_) {
    // Only bytes already consumed are dropped, so lookahead from the current position survives a
    // refill; positions in the buffer do not.
    buf_.erase(0, pos_);
    pos_ = 0;
    const std::size_t had = buf_.size();
    buf_.resize(had + chunk_);
    const std::ptrdiff_t n = in_.read(buf_.data() + had, chunk_);
    chunk_ = std::min(2 * chunk_, std::size_t{1} << 16);
    buf_.resize(had + (n > 0 ? static_cast<std::size_t>(n) : 0));
    if (n <= 0) end_ = true, failed_ = n < 0;
  }
  return pos_ + i < buf_.size() ? static_cast<unsigned char>(buf_[pos_ + i]) : -1;
}

std::size_t rows::eol(std::size_t i) {
  if (peek(i) == '\n') return 1;
  return peek(i) == '\r' && peek(i + 1) == '\n' ? 2 : 0;
}

char rows::tell() {
  std::size_t comma = 0, semicolon = 0, tab = 0;
  bool quoted = false;
  for (std::size_t i = 0; i <= longest; ++i) {
    const int c = peek(i);
    if (c < 0 || (!quoted && eol(i))) break;
    if (c == '"') quoted = !quoted;
    if (quoted) continue;
    comma += c == ',', semicolon += c == ';', tab += c == '\t';
  }
  // A comma wins its ties, and a semicolon wins a tie with tab: counts of 1, 3 and 3 give the
  // semicolon.
  if (semicolon > comma && semicolon >= tab) return ';';
  return tab > comma && tab > semicolon ? '\t' : ',';
}

rows::got rows::next(std::vector<std::string>& cells, cellat& why) {
  cells.clear();
  if (!sep_) sep_ = tell();
  const std::uint64_t nr = ++nr_;
  auto no = [&](std::string what) {
    why = {nr, cells.size() + 1, "", std::move(what)};
    return bad;
  };
  // A read that failed, at the row it was reading.
  auto unread = [&] {
    why = {nr, 0, "", syserror("can't read it", errno ? errno : EIO)};
    return bad;
  };
  // A line end that closes the text starts no further row, while a blank line is a row of one
  // empty cell.
  if (peek(0) < 0) return failed_ ? unread() : end;
  auto toolong = [&] {
    return no("the row is longer than " + std::to_string(longest) +
              " bytes, far more than a record needs");
  };
  std::size_t used = 0;
  for (;;) {
    std::string cell;
    if (peek(0) == '"') {
      skip(1);
      for (;; ++used) {
        const int c = peek(0);
        if (used >= longest) return toolong();
        if (c < 0) return failed_ ? unread() : no("its quote is never closed");
        skip(1);
        if (c == '"') {
          if (peek(0) != '"') break;
          skip(1);
        }
        cell += static_cast<char>(c);
      }
      if (peek(0) >= 0 && peek(0) != sep_ && !eol(0))
        return no("its closing quote is followed by more than a separator or a line end");
    } else {
      // The bytes of the cell read so far, a run at a time: up to a separator, a line end or
      // the end of what has been read.
      for (int c; (c = peek(0)) >= 0 && c != sep_ && !eol(0);) {
        if (c == '\r' && nr == 1)  // outside quotes, and no line end: a line end of old Macs
          return no(
              "a carriage return alone ends a line here, as sheets saved on old Macs have "
              "it: save the sheet with line ends of CR LF or LF");
        // The byte at pos_ has passed the loop's test, so the run starts after it and always
        // advances. It stops at any carriage return, since the line feed that makes it a line end
        // may not be read yet.
        std::size_t stop = pos_ + 1;
        while (stop < buf_.size() && buf_[stop] != sep_ && buf_[stop] != '\n' && buf_[stop] != '\r')
          ++stop;
        cell.append(buf_, pos_, stop - pos_);
        used += stop - pos_;
        pos_ = stop;
        if (used > longest) return toolong();
      }
    }
    cells.push_back(std::move(cell));
    if (peek(0) == sep_) {
      skip(1);
      if (++used > longest) return toolong();
      if (peek(0) >= 0) continue;
      cells.emplace_back();  // an empty last cell, at the end of the text
    }
    skip(eol(0));
    // Without this check, a row cut short by a failed read would pass for a whole last row.
    return failed_ ? unread() : row;
  }
}

}  // namespace varnook
