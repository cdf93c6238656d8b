#include "vdump/json.h"

#include <cstdio>

#include "common/utf8.h"
#include "common/walk.h"
#include "vdump/cells.h"

namespace varnook {

void putjsonstring(std::string& out, std::string_view s) {
  out += '"';
  for (std::size_t at = 0; at < s.size();) {
    const std::size_t run = at;
    while (at < s.size() && s[at] >= ' ' && s[at] != '"' && s[at] != '\\' && s[at] != 0x7F)
      ++at;  // printable ASCII but the quote and the backslash: as it is
    out.append(s, run, at - run);
    if (at == s.size()) break;
    const std::size_t from = at;
    const long cp = decode(s, at);
    if (cp < 0) {
      out += "\xEF\xBF\xBD";
    } else if (cp == '"' || cp == '\\') {
      (out += '\\') += static_cast<char>(cp);
    } else if (cp < 0x20) {
      char esc[8];
      std::snprintf(esc, sizeof esc, "\\u%04lX", cp);
      out += esc;
    } else {
      out.append(s, from, at - from);
    }
  }
  out += '"';
}

std::string jsonstring(std::string_view s) {
  std::string out;
  putjsonstring(out, s);
  return out;
}

void putjsonobject(std::string& out, const rowcells& row,
                   const std::vector<std::string_view>& names) {
  out += '{';
  for (std::size_t i = 0; i < row.size(); ++i) {
    if (i > 0) out += ", ";
    ((out += '"') += names[i]) += "\": ";
    if (row.number(i))
      out += row.text(i);
    else
      putjsonstring(out, row.text(i));
  }
  out += '}';
}

std::string jsonobject(const std::vector<cell>& fields) {
  std::string out = "{";
  for (const cell& c : fields) {
    if (out.size() > 1) out += ", ";
    ((out += '"') += c.name) += "\": ";
    if (c.number)
      out += c.text;
    else
      putjsonstring(out, c.text);
  }
  return out += '}';
}

walked json(const kind& k, recordbytes& bytes, textsink& out) {
  std::string text = "{\n  \"file\": ";
  putjsonstring(text, bytes.name());
  text += ",\n  \"kind\": \"" + std::string(k.tag) +
          "\",\n  \"recordsize\": " + std::to_string(k.compilepass.size) + ",\n  \"records\": [";
  rowcells row(k, spelling::data);
  const std::vector<std::string_view> names = columns(k);
  walked w = eachrecord(k, bytes, [&](std::uint64_t nr, const unsigned char* rec) {
    row.fill(rec);
    text += nr == 1 ? "\n    " : ",\n    ";
    putjsonobject(text, row, names);
    if (text.size() < (1 << 16)) return true;
    const bool ok = out.put(text);
    text.clear();
    return ok;
  });
  if (w.writefailed) return w;
  if (!w.failed && !w.toolarge) text += w.count > 0 ? "\n  ]\n}\n" : "]\n}\n";
  if (!out.put(text)) w.writefailed = true;
  return w;
}

}  // namespace varnook
