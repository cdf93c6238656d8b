#include "vdump/csv.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "common/cp437.h"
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
  std::string head(csvstart(form));
  for (std::string_view name : columns(k)) (head += name) += sep;
  head.back() = '\r';
  head += '\n';
  // A row's most bytes: a cell of each field, quoted, and its separator or line end; and the
  // room of the copies of whole words and buffers past the end.
  std::size_t most = 2 + spellroom + (k.itemnr ? intmost + 1 : 0);
  for (const target& t : k.compilepass.targets)
    most += t.how == conv::text ? utf8most * t.f.width + 3 : realmost + 1;
  textbuf rows(out, most);
  if (!rows.put(head)) return {0, 0, false, false, true};
  const marks quotes{'"', sep, '"', 0};
  walked w = eachrecord(k, bytes, [&](std::uint64_t, const unsigned char* rec) {
    char* p = rows.room();
    eachcell(
        k, rec, spelling::data,
        [&](std::size_t, std::string_view text) {  // written after a room for its opening quote
          bool quoted = false;
          char* end = pututf8(p + 1, text, quotes, quoted);
          if (quoted) {
            *p = '"';
            *end++ = '"';
            p = end;
          } else {  // moved back a word at a time, each read before it is written over
            for (char* to = p; to < end - 1; to += 8) {
              std::uint64_t w = 0;
              std::memcpy(&w, to + 1, 8);
              std::memcpy(to, &w, 8);
            }
            p = end - 1;
          }
          *p++ = sep;
        },
        [&](std::size_t, std::string_view chars, bool number) {
          // No number nor name of a real holds a quote or either separator.
          std::memcpy(p, chars.data(), spellroom);
          p += chars.size();
          if (number && form == csvform::semicolon) std::replace(p - chars.size(), p, '.', ',');
          *p++ = sep;
        });
    p[-1] = '\r';
    *p++ = '\n';
    return rows.done(p);
  });
  if (!w.writefailed && !rows.flush()) w.writefailed = true;
  return w;
}

}  // namespace varnook
