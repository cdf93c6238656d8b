#include "vdump/table.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "common/cp437.h"
#include "common/fields.h"
#include "common/walk.h"

namespace varnook {

namespace {

struct column {
  bool right;                      // numbers stand to the right
  std::size_t wide = 0;            // the widest cell
  std::vector<std::string> cells;  // the heading, then one for each record
};

}  // namespace

std::string table(const kind& k, std::string_view bytes) {
  std::vector<column> cols;
  auto add = [&](std::string_view name, bool right) {
    cols.push_back({right, 0, {std::string(name)}});
  };
  add("#", true);
  if (k.itemnr) add("itemnr", true);
  for (std::size_t i = 0; i < k.p.targets.size(); ++i)
    add(k.names[i], k.p.targets[i].how != conv::text);
  eachrecord(k, bytes, [&](std::size_t nr, const unsigned char* rec) {
    std::size_t c = 0;
    cols[c++].cells.push_back(std::to_string(nr));
    if (k.itemnr) cols[c++].cells.push_back(std::to_string(itemnr(k, rec)));
    for (const target& s : k.p.targets) cols[c++].cells.push_back(utf8(value(rec, s)));
  });
  for (column& col : cols)
    for (const std::string& cell : col.cells) col.wide = std::max(col.wide, width(cell));
  std::string out;
  for (std::size_t row = 0; row < cols[0].cells.size(); ++row) {
    std::string line;
    for (const column& col : cols) {
      const std::string& cell = col.cells[row];
      std::string pad(col.wide - width(cell), ' ');
      if (&col != &cols[0]) line += "  ";
      line += col.right ? pad + cell : cell + pad;
    }
    line.erase(line.find_last_not_of(' ') + 1);
    out += line + "\n";
  }
  return out;
}

}  // namespace varnook
