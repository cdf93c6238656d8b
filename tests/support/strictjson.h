// A strict reader of JSON (RFC 8259) and UTF-8, written apart from vdump's writers so that it
// can check them: it refuses what a lenient reader would let pass (a trailing comma, a lone
// surrogate, a leading zero, a control character in a string, bytes that are not UTF-8).
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace varnook::strict {

// True when s is well-formed UTF-8: shortest forms only, no surrogate, nothing past U+10FFFF.
inline bool utf8(std::string_view s) {
  for (std::size_t i = 0; i < s.size();) {
    const auto b = static_cast<unsigned char>(s[i]);
    std::size_t n = b < 0x80                 ? 0
                    : b >= 0xC2 && b <= 0xDF ? 1
                    : b >= 0xE0 && b <= 0xEF ? 2
                    : b >= 0xF0 && b <= 0xF4 ? 3
                                             : 4;
    if (n == 4 || s.size() - i <= n) return false;
    std::uint32_t cp = n == 0 ? b : b & (0x3F >> n);
    for (std::size_t j = 1; j <= n; ++j) {
      const auto c = static_cast<unsigned char>(s[i + j]);
      if ((c & 0xC0) != 0x80) return false;
      cp = cp << 6 | (c & 0x3F);
    }
    if ((n == 2 && cp < 0x800) || (n == 3 && (cp < 0x10000 || cp > 0x10FFFF)) ||
        (cp >= 0xD800 && cp <= 0xDFFF))
      return false;
    i += n + 1;
  }
  return true;
}

// A JSON value: a number keeps its text, a string its characters in UTF-8.
struct value {
  enum kind { null, boolean, number, string, array, object } k = null;
  std::string text;                // of a number, a string, true or false
  std::vector<value> items;        // of an array, or an object's values
  std::vector<std::string> names;  // of an object, in order: items[i] is named names[i]

  // The member named name, or null.
  const value* get(std::string_view name) const {
    for (std::size_t i = 0; i < names.size(); ++i)
      if (names[i] == name) return &items[i];
    return nullptr;
  }
};

class reader {
 public:
  explicit reader(std::string_view s) : s_(s) {}

  // The one value that the whole text is, white space around it allowed; none if it is not.
  std::optional<value> document() {
    value v;
    if (!strict::utf8(s_) || !read(v, 0)) return std::nullopt;
    space();
    if (at_ != s_.size()) return std::nullopt;
    return v;
  }

 private:
  static constexpr int deepest = 64;

  void space() {
    while (at_ < s_.size() &&
           (s_[at_] == ' ' || s_[at_] == '\t' || s_[at_] == '\n' || s_[at_] == '\r'))
      ++at_;
  }
  bool eat(char c) {
    space();
    if (at_ < s_.size() && s_[at_] == c) return ++at_, true;
    return false;
  }
  bool word(std::string_view w) {
    if (s_.substr(at_, w.size()) != w) return false;
    at_ += w.size();
    return true;
  }
  bool digits() {
    const std::size_t from = at_;
    while (at_ < s_.size() && s_[at_] >= '0' && s_[at_] <= '9') ++at_;
    return at_ > from;
  }
  // -?(0|[1-9][0-9]*)(\.[0-9]+)?([eE][+-]?[0-9]+)?
  bool number(value& v) {
    const std::size_t from = at_;
    if (at_ < s_.size() && s_[at_] == '-') ++at_;
    if (at_ < s_.size() && s_[at_] == '0')
      ++at_;
    else if (!digits())
      return false;
    if (at_ < s_.size() && s_[at_] == '.' && (++at_, !digits())) return false;
    if (at_ < s_.size() && (s_[at_] == 'e' || s_[at_] == 'E')) {
      ++at_;
      if (at_ < s_.size() && (s_[at_] == '+' || s_[at_] == '-')) ++at_;
      if (!digits()) return false;
    }
    v.k = value::number;
    v.text = s_.substr(from, at_ - from);
    return true;
  }
  bool hex4(std::uint32_t& u) {
    if (at_ + 4 > s_.size()) return false;
    u = 0;
    for (int i = 0; i < 4; ++i) {
      const char c = s_[at_++];
      const int d = c >= '0' && c <= '9'   ? c - '0'
                    : c >= 'a' && c <= 'f' ? c - 'a' + 10
                    : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                           : -1;
      if (d < 0) return false;
      u = u << 4 | static_cast<std::uint32_t>(d);
    }
    return true;
  }
  static void put(std::string& out, std::uint32_t cp) {
    if (cp < 0x80) {
      out += static_cast<char>(cp);
    } else if (cp < 0x800) {
      out += static_cast<char>(0xC0 | cp >> 6);
      out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
      out += static_cast<char>(0xE0 | cp >> 12);
      out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
      out += static_cast<char>(0xF0 | cp >> 18);
      out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
      out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (cp & 0x3F));
    }
  }
  // A string, its opening quote already read.
  bool string(std::string& out) {
    for (;;) {
      if (at_ == s_.size()) return false;
      const char c = s_[at_++];
      if (c == '"') return true;
      if (static_cast<unsigned char>(c) < 0x20) return false;
      if (c != '\\') {
        out += c;
        continue;
      }
      if (at_ == s_.size()) return false;
      const char e = s_[at_++];
      static constexpr std::string_view from = "\"\\/bfnrt", to = "\"\\/\b\f\n\r\t";
      if (const std::size_t i = from.find(e); i != from.npos) {
        out += to[i];
        continue;
      }
      std::uint32_t u;
      if (e != 'u' || !hex4(u)) return false;
      if (u >= 0xDC00 && u <= 0xDFFF) return false;  // a low surrogate alone
      if (u >= 0xD800 && u <= 0xDBFF) {              // a high one needs its low one
        std::uint32_t lo;
        if (!word("\\u") || !hex4(lo) || lo < 0xDC00 || lo > 0xDFFF) return false;
        u = 0x10000 + ((u - 0xD800) << 10) + (lo - 0xDC00);
      }
      put(out, u);
    }
  }
  bool read(value& v, int depth) {
    if (depth > deepest) return false;
    space();
    if (at_ == s_.size()) return false;
    const char c = s_[at_];
    if (c == '"') {
      ++at_;
      v.k = value::string;
      return string(v.text);
    }
    if (c == '[' || c == '{') {
      ++at_;
      const bool obj = c == '{';
      v.k = obj ? value::object : value::array;
      if (eat(obj ? '}' : ']')) return true;
      do {
        if (obj) {
          std::string name;
          if (!eat('"') || !string(name) || !eat(':')) return false;
          v.names.push_back(std::move(name));
        }
        v.items.emplace_back();
        if (!read(v.items.back(), depth + 1)) return false;
      } while (eat(','));
      return eat(obj ? '}' : ']');
    }
    if (word("true") || word("false")) {
      v.k = value::boolean;
      v.text = c == 't' ? "true" : "false";
      return true;
    }
    if (word("null")) return true;
    return number(v);
  }

  std::string_view s_;
  std::size_t at_ = 0;
};

// The value that JSON text is, read strictly; none if it is not one JSON value.
inline std::optional<value> json(std::string_view text) { return reader(text).document(); }

}  // namespace varnook::strict
