#include "vdump/table.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <vector>

#include "common/cp437.h"
#include "common/fields.h"
#include "common/walk.h"
#include "vdump/cells.h"

namespace varnook {

walked table(const kind& k, recordbytes& bytes, textsink& out,
             const std::function<bool(const walked&)>& before) {
  std::vector<std::string_view> heading{"#"};
  std::vector<bool> right{true};
  if (k.itemnr) heading.emplace_back("itemnr"), right.push_back(true);
  for (std::size_t i = 0; i < k.compilepass.targets.size(); ++i)
    heading.emplace_back(k.names[i]), right.push_back(k.compilepass.targets[i].how != conv::text);
  // The cells of a row: the record's number, then the record's own.
  rowcells row(k, spelling::table);
  char nr[24];
  std::string_view number;
  auto cellat = [&](std::size_t c) { return c == 0 ? number : row.text(c - 1); };
  auto wideat = [&](std::size_t c) { return c == 0 ? number.size() : row.width(c - 1); };
  auto fill = [&](std::uint64_t n, const unsigned char* rec) {
    number = std::string_view(
        nr, static_cast<std::size_t>(std::to_chars(nr, nr + sizeof nr, n).ptr - nr));
    row.fill(rec);
  };
  std::vector<std::size_t> wide(heading.size());
  for (std::size_t c = 0; c < heading.size(); ++c) wide[c] = width(heading[c]);
  // The widths alone: each byte of a text is one character, and takes one column.
  const std::size_t first = k.itemnr ? 2 : 1;
  walked w = eachrecord(k, bytes, [&](std::uint64_t n, const unsigned char* rec) {
    wide[0] =
        std::max(wide[0], static_cast<std::size_t>(std::to_chars(nr, nr + sizeof nr, n).ptr - nr));
    if (k.itemnr)
      wide[1] = std::max(wide[1], static_cast<std::size_t>(
                                      std::to_chars(nr, nr + sizeof nr, itemnr(k, rec)).ptr - nr));
    for (std::size_t i = 0; i < k.compilepass.targets.size(); ++i) {
      const target& s = k.compilepass.targets[i];
      const unsigned char* at = rec + s.f.off;
      std::size_t cols = 0;
      if (s.how == conv::text)
        cols =
            static_cast<std::size_t>(std::find(reinterpret_cast<const char*>(at),
                                               reinterpret_cast<const char*>(at) + s.f.width, 0) -
                                     reinterpret_cast<const char*>(at));
      else if (s.how == conv::real)
        cols = realtext(decodefixed32(at)).size();
      else
        cols = static_cast<std::size_t>(
            std::to_chars(nr, nr + sizeof nr, static_cast<std::int16_t>(decodefixed16(at))).ptr -
            nr);
      wide[first + i] = std::max(wide[first + i], cols);
    }
    return true;
  });
  if (before && !before(w)) return w;
  if (w.failed || w.toolarge) return w;
  std::string lines;
  auto put = [&](auto cell, auto cellwidth) {
    const std::size_t from = lines.size();
    std::size_t spaces = 0;  // owed before the next text: none are written at the line's end
    for (std::size_t c = 0; c < wide.size(); ++c) {
      const std::string_view t = cell(c);
      const std::size_t pad = wide[c] - std::min(wide[c], cellwidth(c));
      spaces += (c > 0 ? 2 : 0) + (right[c] ? pad : 0);
      if (!t.empty()) {
        lines.append(spaces, ' ');
        lines += t;
        spaces = 0;
      }
      if (!right[c]) spaces += pad;
    }
    lines.erase(std::max(from, lines.find_last_not_of(' ') + 1));  // a text's own end too
    lines += '\n';
    if (lines.size() < (1 << 16)) return true;
    const bool ok = out.put(lines);
    lines.clear();
    return ok;
  };
  if (!put([&](std::size_t c) { return heading[c]; },
           [&](std::size_t c) { return width(heading[c]); }))
    return {w.count, 0, false, false, true};
  // Read again, the file may have changed: only the rows of the first reading are given.
  walked again = eachrecord(k, bytes, [&](std::uint64_t n, const unsigned char* rec) {
    if (n > w.count) return true;
    fill(n, rec);
    return put(cellat, wideat);
  });
  if (!again.writefailed && !lines.empty() && !out.put(lines)) again.writefailed = true;
  return again;
}

}  // namespace varnook
