// Reads any bytes as a CSV sheet for vdump --ctl, its kind told by its header and given as
// each kind, and checks the outcome against the sheet's own cells: an accepted sheet's control
// file compiles, whole and a few bytes a read, to a record for each row holding just what the
// row's cells say (a number, where the decimal sign is a point, its conversion as a line of its
// own, at most one read long); a refused one names the row and column at fault.
#include <algorithm>
#include <charconv>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/cp437.h"
#include "common/fields.h"
#include "common/kinds.h"
#include "common/shown.h"
#include "common/utf8.h"
#include "common/walk.h"
#include "core/convert.h"
#include "core/names.h"
#include "core/realbits.h"
#include "core/splitter.h"
#include "fuzz/check.h"
#include "fuzz/sheetrows.h"
#include "tests/support/compiled.h"
#include "tests/support/dumped.h"
#include "tests/support/exactreal.h"
#include "vdump/sheet.h"

namespace varnook {

namespace {

// The longest line that vcompile reads whole: the longest number a sheet may give.
constexpr std::size_t longestline = splitter::maxtext - 1;

// s without the spaces and tabs around it.
std::string_view bare(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

// The column of head that names field j of k, or head.size().
std::size_t columnof(const kind& k, const row& head, std::size_t j) {
  std::size_t c = 0;
  while (c < head.size() && !samename(bare(head[c]), k.names[j])) ++c;
  return c;
}

// The text field at f holds the characters of cell: each byte is the one whose code page 437
// character, or whose ASCII control character, the cell has in its place; NULs fill the rest.
void checktext(const unsigned char* f, std::size_t width, std::string_view cell) {
  std::size_t i = 0;
  for (std::size_t at = 0; at < cell.size(); ++i) {
    const std::size_t from = at;
    CHECK(decode(cell, at) > 0 && i + 1 < width);
    const std::string_view ch = cell.substr(from, at - from);
    const auto b = static_cast<char>(f[i]);
    CHECK(utf8(std::string(1, b)) == ch ||
          (ch.size() == 1 && ch[0] == b && (f[i] < 0x20 || f[i] == 0x7F)));
  }
  CHECK(std::all_of(f + i, f + width, [](unsigned char c) { return c == 0; }));
}

void checkinteger(const unsigned char* f, std::string_view cell) {
  const std::string_view t = bare(cell);
  long v = 0;
  const std::string_view digits = t.substr(t.starts_with('+') || t.starts_with('-'));
  const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), v);
  CHECK(ec == std::errc() && end == digits.data() + digits.size() && digits[0] != '-');
  if (t[0] == '-') v = -v;
  CHECK(v >= -32768 && v <= 32767 && t.size() <= longestline);
  CHECK(decodefixed16(f) == static_cast<std::uint16_t>(v));
}

void checkreal(const unsigned char* f, std::string_view cell) {
  const std::string_view t = bare(cell);
  const std::uint32_t sign = t.starts_with('-') ? realbits::sign : 0;
  const std::string_view word = t.substr(t.starts_with('+') || t.starts_with('-'));
  std::uint32_t want;
  if (samename(word, realbits::infword)) {
    want = sign | realbits::inf;
  } else if (samename(word, realbits::nanword)) {
    want = sign | realbits::quietnan;
  } else {  // a decimal, wholly: no space the conversion would skip, nothing after it
    CHECK(!t.empty() && !exact::space(t[0]) && realend(t) == t.size() && t.size() <= longestline);
    want = exact::realbits(t);
  }
  CHECK(decodefixed32(f) == want);
}

// The accepted sheet of rows, of kind k, compiled from its control file text; its numbers
// checked where they have decimal points.
void accepted(const kind& k, const std::vector<row>& rows, const std::string& text,
              std::size_t step, bool numbers) {
  const compiledmem c = compilemem(k.compilepass, text);
  CHECK(c.r.st == status::ok && c.r.count == rows.size() - 1);
  const compiledmem cs = compilemem(k.compilepass, text, stepsource::npos, step);
  CHECK(cs.r.st == status::ok && cs.records == c.records);
  const row& head = rows[0];
  for (std::size_t r = 1; r < rows.size(); ++r) {
    const auto* rec =
        reinterpret_cast<const unsigned char*>(c.records.data()) + (r - 1) * k.compilepass.size;
    if (k.itemnr) CHECK(itemnr(k, rec) == static_cast<std::int16_t>(r));
    for (std::size_t j = 0; j < k.compilepass.targets.size(); ++j) {
      const target& s = k.compilepass.targets[j];
      const std::size_t col = columnof(k, head, j);
      if (col == head.size()) {  // a field left out: one the pass clears between records
        CHECK(j >= k.minlines && s.how == conv::text);
        checktext(rec + s.f.off, s.f.width, "");
      } else if (s.how == conv::text) {
        checktext(rec + s.f.off, s.f.width, rows[r][col]);
      } else if (!numbers) {
        continue;
      } else if (s.how == conv::integer) {
        checkinteger(rec + s.f.off, rows[r][col]);
      } else {
        checkreal(rec + s.f.off, rows[r][col]);
      }
    }
  }
}

// The refusal no of the sheet of rows names a place in it.
void refused(const cellat& no, const std::vector<row>& rows) {
  CHECK(!no.why.empty());
  if (no.row == 0) {
    CHECK(rows.empty());
    return;
  }
  CHECK(no.row <= rows.size());
  const row& head = rows[0];
  const row& at = rows[no.row - 1];
  if (no.column > 0) {
    // a cell of the row, named as the header names its column; one past the header unnamed
    CHECK(no.column <= std::max(at.size(), head.size()));
    CHECK(no.name == (no.column <= head.size() ? shown(head[no.column - 1]) : ""));
  } else if (no.row > 1) {  // a row as a whole: one blank, or of another number of cells
    CHECK(blank(at) || at.size() != head.size());
  }
}

// The kind whose fields an accepted sheet's header names.
const kind& namedkind(const row& head) {
  for (const kind& k : kinds)
    for (std::size_t j = 0; j < k.names.size(); ++j)
      if (columnof(k, head, j) < head.size()) return k;
  CHECK(false);
  return kinds[0];
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const std::size_t step = size ? 1 + data[size - 1] % 7 : 1;
  const split s = splitrows(text);
  const std::vector<row>& rows = s.rows;
  for (const kind* type : {static_cast<const kind*>(nullptr), &kinds[0], &kinds[1], &kinds[2]}) {
    for (decimals sign : {decimals::point, decimals::told}) {
      const sheetrecovered u = recoversheet(text, sheetopts{type, sign}, "fuzz.csv");
      if (u.faults) {
        CHECK(u.text.empty() && !u.no.empty() && u.no.size() <= shownfaults);
        CHECK(u.no.size() == std::min<std::uint64_t>(u.faults, shownfaults));
        for (const cellat& no : u.no) {
          if (s.bad)  // refused there, or at a row before it
            CHECK(no.row <= s.bad->row);
          if (!s.bad || no.row < s.bad->row) refused(no, rows);
        }
        continue;
      }
      CHECK(!s.bad && !rows.empty());
      const kind& k = type ? *type : namedkind(rows[0]);
      accepted(k, rows, u.text, step, sign == decimals::point);
      if (!type) CHECK(recoversheet(text, sheetopts{&k, sign}, "fuzz.csv").text == u.text);
    }
  }
  return 0;
}

}  // namespace varnook
