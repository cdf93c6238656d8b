#include "vdump/csv.h"

#include <algorithm>

#include "common/walk.h"
#include "vdump/cells.h"

namespace varnook {

std::string csvcell(std::string_view s, char sep) {
  if (s.find_first_of("\"\r\n") == std::string_view::npos && s.find(sep) == std::string_view::npos)
    return std::string(s);
  std::string q = "\"";
  for (char c : s) (q += c) += c == '"' ? "\"" : "";
  return q += '"';
}

char csvsep(csvform form) { return form == csvform::semicolon ? ';' : ','; }

std::string_view csvstart(csvform form) { return form == csvform::plain ? "" : "\xEF\xBB\xBF"; }

std::string csvcell(const cell& c, csvform form) {
  std::string text = c.text;
  if (c.number && form == csvform::semicolon) std::replace(text.begin(), text.end(), '.', ',');
  return csvcell(text, csvsep(form));
}

walked csv(const kind& k, recordbytes& bytes, textsink& out, csvform form) {
  const char sep = csvsep(form);
  std::string row(csvstart(form));
  for (std::string_view name : columns(k)) (row += name) += sep;
  row.back() = '\r';
  if (!out.put(row += '\n')) return {0, 0, false, false, true};
  return eachrecord(k, bytes, [&](std::uint64_t, const unsigned char* rec) {
    row.clear();
    for (const cell& c : cells(k, rec)) (row += csvcell(c, form)) += sep;
    row.back() = '\r';
    return out.put(row += '\n');
  });
}

}  // namespace varnook
