#include "vdump/table.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <vector>

#include "common/cp437.h"
#include "common/realchars.h"
#include "common/walk.h"
#include "core/bitcast.h"
#include "core/realbits.h"
#include "vdump/cells.h"

namespace varnook {

namespace {

// One line of the table, written at p: each cell padded to its column's width, to the right
// for numbers, two spaces between columns and none at the end of the line.
class line {
 public:
  line(char* p, const std::vector<std::size_t>& wide, const std::vector<bool>& right)
      : p_(p), from_(p), wide_(wide), right_(right) {}
  // The next cell: UTF-8 that takes cols columns; a number's chars at the start of a buffer of
  // spellroom bytes; code page 437 bytes, one column each.
  void cell(std::string_view utf8, std::size_t cols) { put(utf8, cols, how::utf8); }
  void number(std::string_view chars) { put(chars, chars.size(), how::number); }
  void bytes(std::string_view cp437) { put(cp437, cp437.size(), how::cp437); }
  // Ends the line: its end.
  char* end() {
    while (p_ > from_ && p_[-1] == ' ') --p_;  // a text's own spaces too
    *p_++ = '\n';
    return p_;
  }

 private:
  enum class how { utf8, number, cp437 };
  // Writes spaces and text, whole words of them at a time: up to spellroom bytes past the end.
  void put(std::string_view t, std::size_t cols, how h) {
    const std::size_t pad = wide_[c_] - std::min(wide_[c_], cols);
    spaces_ += (c_ > 0 ? 2 : 0) + (right_[c_] ? pad : 0);
    if (!t.empty()) {
      static constexpr char blanks[] = "                ";
      for (std::size_t at = 0; at < spaces_; at += spellroom)
        std::memcpy(p_ + at, blanks, spellroom);
      p_ += spaces_;
      bool marked = false;
      if (h == how::cp437)
        p_ = pututf8(p_, t, {}, marked);
      else if (h == how::number)
        std::memcpy(p_, t.data(), spellroom), p_ += t.size();
      else
        p_ = std::copy(t.begin(), t.end(), p_);
      spaces_ = 0;
    }
    if (!right_[c_++]) spaces_ += pad;
  }

  char* p_;
  char* const from_;
  const std::vector<std::size_t>& wide_;
  const std::vector<bool>& right_;
  std::size_t c_ = 0;
  std::size_t spaces_ = 0;  // owed before the next text: none are written at the line's end
};

// Widens the columns of wide to the cells of record n at rec: each byte of a text is one
// character, and takes one column. A text is measured, and a real spelt, only where it may be
// wider than its column: a text whose byte at the column's width is a NUL ends before it.
void measure(const kind& k, std::vector<std::size_t>& wide, std::uint64_t n,
             const unsigned char* rec) {
  char chars[24];
  auto widest = [](std::size_t& w, const char* end, const char* from) {
    w = std::max(w, static_cast<std::size_t>(end - from));
  };
  widest(wide[0], std::to_chars(chars, chars + sizeof chars, n).ptr, chars);
  std::size_t c = 1;
  if (k.itemnr) widest(wide[c++], std::to_chars(chars, chars + intmost, itemnr(k, rec)).ptr, chars);
  for (const target& t : k.compilepass.targets) {
    const unsigned char* at = rec + t.f.off;
    std::size_t& w = wide[c++];
    if (t.how == conv::text) {
      if (w < t.f.width && at[w] != 0) w = std::max(w, textat(at, t.f.width).size());
    } else if (t.how == conv::real) {
      const std::uint32_t bits = decodefixed32(at);
      if (realbits::special(bits) || !realcharswithin(bitcast<float>(bits), w))
        widest(w, putreal(chars, bits, spelling::table), chars);
    } else {
      const auto v = static_cast<std::int16_t>(decodefixed16(at));
      widest(w, std::to_chars(chars, chars + intmost, v).ptr, chars);
    }
  }
}

}  // namespace

walked table(const kind& k, recordbytes& bytes, textsink& out,
             const std::function<bool(const walked&)>& before) {
  std::vector<std::string_view> heading{"#"};
  std::vector<bool> right{true};
  // A line's most bytes: each column's width, the most bytes of its cell, and two spaces; the
  // digits of a record's number, and what line writes past the end.
  std::size_t most = 1 + 20 + spellroom;
  if (k.itemnr) heading.emplace_back("itemnr"), right.push_back(true), most += intmost;
  for (std::size_t i = 0; i < k.compilepass.targets.size(); ++i) {
    const target& t = k.compilepass.targets[i];
    heading.emplace_back(k.names[i]), right.push_back(t.how != conv::text);
    most += t.how == conv::text ? utf8most * t.f.width : realmost;
  }
  std::vector<std::size_t> wide(heading.size());
  for (std::size_t c = 0; c < heading.size(); ++c) wide[c] = width(heading[c]);
  char nr[24];
  auto number = [&nr](std::uint64_t n) {
    return std::string_view(
        nr, static_cast<std::size_t>(std::to_chars(nr, nr + sizeof nr, n).ptr - nr));
  };
  walked w = eachrecord(k, bytes, [&](std::uint64_t n, const unsigned char* rec) {
    measure(k, wide, n, rec);
    return true;
  });
  if (before && !before(w)) return w;
  if (w.failed || w.toolarge) return w;
  for (std::size_t c : wide) most += c + 2;  // the file may have changed: longer cells unpadded
  textbuf lines(out, most);
  line head(lines.room(), wide, right);
  for (std::string_view h : heading) head.cell(h, width(h));
  if (!lines.done(head.end())) return {w.count, 0, false, false, true};
  // Read again, the file may have changed: only the rows of the first reading are given.
  walked again = eachrecord(k, bytes, [&](std::uint64_t n, const unsigned char* rec) {
    if (n > w.count) return true;
    line row(lines.room(), wide, right);
    row.number(number(n));
    eachcell(
        k, rec, spelling::table, [&](std::size_t, std::string_view t) { row.bytes(t); },
        [&](std::size_t, std::string_view t, bool) { row.number(t); });
    return lines.done(row.end());
  });
  if (!again.writefailed && !lines.flush()) again.writefailed = true;
  return again;
}

}  // namespace varnook
