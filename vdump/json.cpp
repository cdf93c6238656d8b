#include "vdump/json.h"

#include <cstdio>

#include "common/utf8.h"
#include "common/walk.h"
#include "vdump/cells.h"

namespace varnook {

std::string jsonstring(std::string_view s) {
  std::string out = "\"";
  for (std::size_t at = 0; at < s.size();) {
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
      out += s.substr(from, at - from);
    }
  }
  return out += '"';
}

std::string jsonobject(const std::vector<cell>& fields) {
  std::string out = "{";
  for (const cell& c : fields) {
    if (out.size() > 1) out += ", ";
    ((out += '"') += c.name) += "\": ";
    out += c.number ? c.text : jsonstring(c.text);
  }
  return out += '}';
}

walked json(const kind& k, recordbytes& bytes, const emit& out) {
  out("{\n  \"file\": " + jsonstring(bytes.name()) + ",\n  \"kind\": \"" + std::string(k.tag) +
      "\",\n  \"recordsize\": " + std::to_string(k.compilepass.size) + ",\n  \"records\": [");
  walked w = eachrecord(k, bytes, [&](std::uint64_t nr, const unsigned char* rec) {
    out((nr == 1 ? "\n    " : ",\n    ") + jsonobject(cells(k, rec)));
  });
  out(w.count > 0 ? "\n  ]\n}\n" : "]\n}\n");
  return w;
}

std::string json(const kind& k, std::string_view bytes, std::string_view from) {
  std::string text;
  memrecords m(bytes, from);
  json(k, m, [&](std::string_view s) { text += s; });
  return text;
}

}  // namespace varnook
