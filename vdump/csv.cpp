#include "vdump/csv.h"

#include "common/walk.h"
#include "vdump/cells.h"

namespace varnook {

namespace {

std::string quoted(std::string_view s) {
  if (s.find_first_of(",\"\r\n") == std::string_view::npos) return std::string(s);
  std::string q = "\"";
  for (char c : s) (q += c) += c == '"' ? "\"" : "";
  return q += '"';
}

}  // namespace

walked csv(const kind& k, recordbytes& bytes, const emit& out) {
  std::string row;
  for (std::string_view name : columns(k)) (row += name) += ',';
  row.back() = '\r';
  out(row += '\n');
  return eachrecord(k, bytes, [&](std::uint64_t, const unsigned char* rec) {
    row.clear();
    for (const cell& c : cells(k, rec)) (row += quoted(c.text)) += ',';
    row.back() = '\r';
    out(row += '\n');
  });
}

std::string csv(const kind& k, std::string_view bytes) {
  std::string text;
  memrecords m(bytes, "");
  csv(k, m, [&](std::string_view s) { text += s; });
  return text;
}

sheet readcsv(std::string_view text) {
  sheet s;
  const std::size_t n = text.size();
  std::vector<std::string> row;
  // A line end at i: its length, or 0 if there is none.
  auto eol = [&](std::size_t i) -> std::size_t {
    if (i < n && text[i] == '\n') return 1;
    return i + 1 < n && text[i] == '\r' && text[i + 1] == '\n' ? 2 : 0;
  };
  for (std::size_t i = 0; i < n;) {
    std::string cell;
    if (text[i] == '"') {
      for (++i;; ++i) {
        if (i == n) {
          s.bad = {s.rows.size() + 1, row.size() + 1, "", "its quote is never closed"};
          return s;
        }
        if (text[i] == '"' && (i + 1 == n || text[i + 1] != '"')) break;
        cell += text[i];
        if (text[i] == '"') ++i;
      }
      if (++i < n && text[i] != ',' && !eol(i)) {
        s.bad = {s.rows.size() + 1, row.size() + 1, "",
                 "its closing quote is followed by more than a comma or a line end"};
        return s;
      }
    } else {
      while (i < n && text[i] != ',' && !eol(i)) cell += text[i++];
    }
    row.push_back(std::move(cell));
    if (i < n && text[i] == ',') {
      if (++i < n) continue;
      row.emplace_back();  // an empty last cell, at the end of the text
    }
    i += eol(i);
    s.rows.push_back(std::move(row));
    row.clear();
  }
  return s;
}

}  // namespace varnook
