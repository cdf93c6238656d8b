#include "vcheck/fix.h"

#include <algorithm>
#include <cstring>

#include "common/cp1252.h"
#include "common/cp437.h"
#include "common/report.h"
#include "common/utf16.h"
#include "common/utf8.h"
#include "vcheck/guess.h"
#include "vcheck/head.h"
#include "vcheck/standin.h"

namespace varnook {

namespace {

enum class form { cp437, utf8, utf16le, utf16be, cp1252 };
constexpr std::string_view formname[] = {"code page 437", "UTF-8", "UTF-16", "UTF-16",
                                         "Windows-1252"};

bool valid8(std::string_view s) {
  for (std::size_t i = 0; i < s.size();)
    if (decode(s, i) < 0) return false;
  return true;
}

// The form of the text of a file, its byte-order mark (if any) taken off.
form formof(std::string_view& s) {
  looks lk = lookat(s.substr(0, headsize));
  if (lk == looks::utf16le || lk == looks::utf16be) {
    if (s.starts_with("\xFF\xFE") || s.starts_with("\xFE\xFF")) s.remove_prefix(2);
    return lk == looks::utf16le ? form::utf16le : form::utf16be;
  }
  if (lk == looks::utf8bom) s.remove_prefix(3);
  if (std::all_of(s.begin(), s.end(), [](char c) { return (c & 0x80) == 0; })) return form::cp437;
  if (valid8(s)) return form::utf8;
  for (std::size_t at = 0; at < s.size();) {  // line by line, as the check tells it
    std::size_t lf = std::min(s.find('\n', at), s.size());
    if (cp1252at(s.substr(at, lf - at)) != std::string_view::npos) return form::cp1252;
    at = lf + 1;
  }
  return form::cp437;
}

// The next character of s at at in form f, moving at past it; -1 for bytes that form none.
long next(std::string_view s, std::size_t& at, form f) {
  auto byte = [&](std::size_t i) { return static_cast<unsigned char>(s[i]); };
  switch (f) {
    case form::cp437:
      return byte(at++);
    case form::utf8:
      return decode(s, at);
    case form::cp1252:
      return cp1252(byte(at++));
    default:
      return decode16(s, at, f == form::utf16le);
  }
}

finding note(std::uint64_t line, std::size_t col, std::string what) {
  return {line, col, level::note, std::move(what), 0, {}, false};
}

std::string quotedutf8(long cp) {
  std::string c = "\"";
  pututf8(c, cp);
  return c += '"';
}

// The text of s in form f as code page 437 bytes, with replace each character it lacks given
// as its stand-in where it has one; tells r of each stand-in and each character it cannot give.
std::string tocp437(std::string_view s, form f, bool replace, repaired& r) {
  if (f == form::cp437) return std::string(s);
  std::string out;
  std::uint64_t line = 1;
  // The column counts bytes of the file as given, as the check counts them; in UTF-16, where a
  // byte is half a character, it counts characters.
  bool wide = f == form::utf16le || f == form::utf16be;
  std::size_t linefrom = 0, chars = 0;
  for (std::size_t at = 0; at < s.size();) {
    std::size_t from = at;
    std::size_t col = wide ? ++chars : from - linefrom + 1;
    long cp = next(s, at, f);
    int b = cp == 0 ? 0 : cp437textbyte(cp);
    if (b >= 0) {
      out += static_cast<char>(b);
      if (b == '\n') ++line, linefrom = at, chars = 0;
      continue;
    }
    std::string_view in = cp > 0 ? standin(cp) : std::string_view();
    if (replace && !in.empty()) {
      out += in;
      r.told.push_back(note(line, col,
                            "replaced " + quotedutf8(cp) + " with \"" + std::string(in) +
                                "\", which code page 437 has"));
      continue;
    }
    std::string what =
        cp < 0
            ? "can't fix: bytes that are no " + std::string(formname[int(f)]) + " text stand here"
            : "can't fix: " + quotedutf8(cp) +
                  (cp437byte(cp) >= 0
                       ? " is in code page 437 a byte that would end a line or the file; "
                       : " has no character in code page 437, which the shop shows; ") +
                  (in.empty() ? std::string("write it otherwise")
                              : "write \"" + std::string(in) +
                                    "\" instead, or let vcheck --fix --replace do it");
    r.told.push_back({line, col, level::error, std::move(what), 0, {}, false});
    r.whole = false;
  }
  return out;
}

// s with each carriage return that ends a line alone made CR LF, where a line holds two or more
// of them or s has no line feed at all; tells r how many.
std::string crlf(const std::string& s, repaired& r) {
  bool nolf = s.find('\n') == std::string::npos;
  std::string out;
  std::size_t made = 0;
  for (std::size_t at = 0; at < s.size();) {
    std::size_t lf = std::min(s.find('\n', at), s.size());
    std::string_view line(s.data() + at, lf - at);
    // The carriage returns that end it before its line feed stay; with no line feed in the file,
    // each one ends a line, and so do those of a last line that no line feed ends.
    std::size_t body = nolf || lf == s.size() ? line.size() : line.find_last_not_of('\r') + 1;
    std::size_t lone = 0;
    for (std::size_t i = 0; i < body; ++i) lone += line[i] == '\r';
    if (lone >= (nolf ? 1 : 2)) {
      for (std::size_t i = 0; i < line.size(); ++i)
        if (line[i] == '\r' && i < body)
          out += "\r\n", ++made;
        else
          out += line[i];
    } else {
      out += line;
    }
    if (lf < s.size()) out += '\n';
    at = lf + 1;
  }
  if (made)
    r.told.push_back(note(1, 0,
                          count(made, "line end") +
                              " of a carriage return alone made CR LF, so that vcompile ends "
                              "lines where the file does"));
  return out;
}

// s with the blanks before "&", "*" and ";" at the start of each line taken out; tells r.
std::string unblank(const std::string& s, repaired& r) {
  std::string out;
  std::uint64_t nr = 0;
  for (std::size_t at = 0; at < s.size();) {
    std::size_t lf = std::min(s.find('\n', at), s.size());
    ++nr;
    std::string_view line(s.data() + at, lf - at);
    std::size_t first = line.find_first_not_of(" \t");
    if (first != 0 && first != std::string_view::npos && std::strchr("&*;", line[first])) {
      std::string_view b = line.substr(0, first);
      bool tabs = b.find('\t') != std::string_view::npos, spaces = b.find(' ') != b.npos;
      std::string what = tabs && spaces ? "spaces and tabs" : count(first, tabs ? "tab" : "space");
      r.told.push_back(note(nr, 1, "removed " + what + " before \"" + line[first] + "\""));
      line.remove_prefix(first);
    }
    out += line;
    if (lf < s.size()) out += '\n';
    at = lf + 1;
  }
  return out;
}

}  // namespace

repaired fix(std::string_view bytes, bool replace) {
  repaired r;
  std::string_view text = bytes;
  form f = formof(text);
  if (bytes.starts_with("\xEF\xBB\xBF"))
    r.told.push_back(note(1, 1, "removed the UTF-8 byte-order mark"));
  if (f != form::cp437)
    r.told.push_back(note(1, 0,
                          "converted the text from " + std::string(formname[int(f)]) +
                              " to code page 437, which the shop shows"));
  std::string s = tocp437(text, f, replace, r);
  if (!r.whole) {
    std::erase_if(r.told, [](const finding& x) { return x.lvl == level::note; });
    return r;
  }
  s = crlf(s, r);
  r.bytes = unblank(s, r);
  std::stable_sort(r.told.begin(), r.told.end(),
                   [](const finding& a, const finding& b) { return a.line < b.line; });
  return r;
}

}  // namespace varnook
