#include "vdump/table.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "common/cp437.h"
#include "common/fields.h"

namespace varnook {

namespace {

// The cells of a row: the record's number, its item number where it has one, its fields.
void row(const kind& k, std::uint64_t nr, const unsigned char* rec,
         std::vector<std::string>& cells) {
  cells.clear();
  cells.push_back(std::to_string(nr));
  if (k.itemnr) cells.push_back(std::to_string(itemnr(k, rec)));
  for (const target& s : k.compilepass.targets) cells.push_back(utf8(value(rec, s)));
}

}  // namespace

walked table(const kind& k, recordbytes& bytes, const emit& out,
             const std::function<void(const walked&)>& before) {
  std::vector<std::string> heading{"#"};
  std::vector<bool> right{true};
  if (k.itemnr) heading.emplace_back("itemnr"), right.push_back(true);
  for (std::size_t i = 0; i < k.compilepass.targets.size(); ++i)
    heading.emplace_back(k.names[i]), right.push_back(k.compilepass.targets[i].how != conv::text);
  std::vector<std::size_t> wide(heading.size());
  auto measure = [&](const std::vector<std::string>& cells) {
    for (std::size_t c = 0; c < cells.size(); ++c) wide[c] = std::max(wide[c], width(cells[c]));
  };
  measure(heading);
  std::vector<std::string> cells;
  walked w = eachrecord(k, bytes, [&](std::uint64_t nr, const unsigned char* rec) {
    row(k, nr, rec, cells);
    measure(cells);
  });
  if (before) before(w);
  if (w.failed || w.toolarge) return w;
  std::string line;
  auto put = [&](const std::vector<std::string>& cells) {
    line.clear();
    for (std::size_t c = 0; c < cells.size(); ++c) {
      std::string pad(wide[c] - std::min(wide[c], width(cells[c])), ' ');
      if (c > 0) line += "  ";
      line += right[c] ? pad + cells[c] : cells[c] + pad;
    }
    line.erase(line.find_last_not_of(' ') + 1);
    out(line += "\n");
  };
  put(heading);
  // Read again, the file may have changed: only the rows of the first reading are given.
  return eachrecord(k, bytes, [&](std::uint64_t nr, const unsigned char* rec) {
    if (nr > w.count) return;
    row(k, nr, rec, cells);
    put(cells);
  });
}

std::string table(const kind& k, std::string_view bytes) {
  std::string text;
  memrecords m(bytes, "");
  table(k, m, [&](std::string_view s) { text += s; });
  return text;
}

}  // namespace varnook
