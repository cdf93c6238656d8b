#include "vdump/json.h"

#include <cstdio>
#include <cstring>

#include "common/cp437.h"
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
  std::string head = "{\n  \"file\": ";
  putjsonstring(head, bytes.name());
  head += ",\n  \"kind\": \"" + std::string(k.tag) +
          "\",\n  \"recordsize\": " + std::to_string(k.compilepass.size) + ",\n  \"records\": [";
  // What goes before each field: its name, after the one before it; each kept with sixteen bytes
  // more, to be copied sixteen at a time.
  std::vector<std::string> before;
  std::vector<std::size_t> sizes;
  for (std::string_view name : columns(k)) {
    before.push_back((before.empty() ? "{\"" : ", \"") + std::string(name) + "\": ");
    sizes.push_back(before.back().size());
    before.back().resize(sizes.back() + 16);
  }
  // A record's most bytes: what goes before it, each field quoted, the brace that ends it.
  std::size_t most = 7 + spellroom, c = k.itemnr ? 1 : 0;  // a number's buffer copied whole
  if (k.itemnr) most += sizes[0] + intmost;
  for (const target& t : k.compilepass.targets)
    most += sizes[c++] + (t.how == conv::text ? utf8most * t.f.width + 2 : realmost + 2);
  textbuf text(out, most);
  if (!text.put(head)) return {0, 0, false, false, true};
  constexpr marks escapes{'"', '\\', '\\', '\\'};
  walked w = eachrecord(k, bytes, [&](std::uint64_t nr, const unsigned char* rec) {
    char* p = text.room();
    // Eight bytes: what goes before the record, and NULs that what follows writes over.
    std::memcpy(p, nr == 1 ? "\n    \0\0\0" : ",\n    \0\0", 8);
    p += nr == 1 ? 5 : 6;
    auto name = [&](std::size_t i) {
      for (std::size_t at = 0; at < sizes[i]; at += 16)
        std::memcpy(p + at, before[i].data() + at, 16);
      p += sizes[i];
    };
    eachcell(
        k, rec, spelling::data,
        [&](std::size_t i, std::string_view bytes) {
          name(i);
          bool escaped = false;
          *p++ = '"';
          p = pututf8(p, bytes, escapes, escaped);
          *p++ = '"';
        },
        [&](std::size_t i, std::string_view chars, bool number) {
          name(i);  // no name of a real holds a quote, a backslash or a control character
          if (!number) *p++ = '"';
          std::memcpy(p, chars.data(), spellroom);
          p += chars.size();
          if (!number) *p++ = '"';
        });
    *p++ = '}';
    return text.done(p);
  });
  if (w.writefailed) return w;
  if (!w.failed && !w.toolarge && !text.put(w.count > 0 ? "\n  ]\n}\n" : "]\n}\n"))
    w.writefailed = true;
  if (!w.writefailed && !text.flush()) w.writefailed = true;
  return w;
}

}  // namespace varnook
