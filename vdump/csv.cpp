#include "vdump/csv.h"

#include <algorithm>

#include "common/walk.h"
#include "vdump/cells.h"

namespace varnook {

void putcsvcell(std::string& out, std::string_view s, char sep) {
  auto plain = [sep](char c) { return c != sep && c != '"' && c != '\r' && c != '\n'; };
  const auto odd = std::find_if_not(s.begin(), s.end(), plain);
  if (odd == s.end()) {
    out += s;
    return;
  }
  out += '"';
  out.append(s.begin(), odd);
  for (auto p = odd; p != s.end(); ++p) {
    out += *p;
    if (*p == '"') out += '"';
  }
  out += '"';
}

void putcsvcell(std::string& out, std::string_view s, bool number, csvform form) {
  if (number && form == csvform::semicolon) {  // a number holds no quote, line end or semicolon
    const std::size_t from = out.size();
    out += s;
    std::replace(out.begin() + static_cast<std::ptrdiff_t>(from), out.end(), '.', ',');
    return;
  }
  putcsvcell(out, s, csvsep(form));
}

std::string csvcell(std::string_view s, char sep) {
  std::string out;
  putcsvcell(out, s, sep);
  return out;
}

char csvsep(csvform form) { return form == csvform::semicolon ? ';' : ','; }

std::string_view csvstart(csvform form) { return form == csvform::plain ? "" : "\xEF\xBB\xBF"; }

std::string csvcell(const cell& c, csvform form) {
  std::string out;
  putcsvcell(out, c.text, c.number, form);
  return out;
}

walked csv(const kind& k, recordbytes& bytes, textsink& out, csvform form) {
  const char sep = csvsep(form);
  std::string rows(csvstart(form));
  for (std::string_view name : columns(k)) (rows += name) += sep;
  rows.back() = '\r';
  rows += '\n';
  rowcells row(k, spelling::data);
  walked w = eachrecord(k, bytes, [&](std::uint64_t, const unsigned char* rec) {
    row.fill(rec);
    for (std::size_t i = 0; i < row.size(); ++i) {
      putcsvcell(rows, row.text(i), row.number(i), form);
      rows += sep;
    }
    rows.back() = '\r';
    rows += '\n';
    if (rows.size() < (1 << 16)) return true;
    const bool ok = out.put(rows);
    rows.clear();
    return ok;
  });
  if (!w.writefailed && !rows.empty() && !out.put(rows)) w.writefailed = true;
  return w;
}

}  // namespace varnook
