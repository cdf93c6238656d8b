#include "vcheck/check.h"

#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <string_view>

#include "common/cp437.h"
#include "common/fields.h"
#include "common/memcompile.h"
#include "common/utf8.h"
#include "core/convert.h"
#include "core/names.h"
#include "core/reader.h"
#include "core/realbits.h"
#include "core/splitter.h"

namespace varnook {

namespace {

constexpr char ctrlz = 26;

// Passes a source's bytes on unchanged, noting whether bytes stand behind the first Ctrl-Z.
class zwatch final : public source {
 public:
  explicit zwatch(source& in) : in_(in) {}
  std::ptrdiff_t read(char* buf, std::size_t n) override {
    std::ptrdiff_t got = in_.read(buf, n);
    if (got > 0 && !met_)
      if (auto* z =
              static_cast<const char*>(std::memchr(buf, ctrlz, static_cast<std::size_t>(got)))) {
        met_ = true;
        behind_ = z + 1 < buf + got;
      }
    return got;
  }
  // True when a Ctrl-Z was read and more bytes follow it; reads on to tell, if need be.
  bool behind() {
    char c;
    if (met_ && !behind_) behind_ = in_.read(&c, 1) > 0;
    return behind_;
  }

 private:
  source& in_;
  bool met_ = false, behind_ = false;
};

bool space(char c) { return c == ' ' || c == '\t'; }
bool digit(char c) { return c >= '0' && c <= '9'; }

bool blank(std::string_view s) { return std::all_of(s.begin(), s.end(), space); }

// Where the first character of s that is not a space or tab stands, or s.size().
std::size_t lead(std::string_view s) {
  return static_cast<std::size_t>(std::find_if_not(s.begin(), s.end(), space) - s.begin());
}

bool has(std::string_view s, char from, char to) {
  return std::any_of(s.begin(), s.end(), [=](char c) { return c >= from && c <= to; });
}

std::string plural(std::size_t n, const std::string& what) {
  return std::to_string(n) + " " + what + (n == 1 ? "" : "s");
}

std::string quoted(std::string_view bytes) {
  std::string q = "\"";  // appended, not joined with +: GCC 12 warns falsely of the join
  q += utf8(bytes);
  q += '"';
  return q;
}

// The value of slot s in rec, as a message shows it.
std::string shown(const unsigned char* rec, const target& s) {
  std::string v = value(rec, s);
  return s.how == conv::text ? quoted(v) : v;
}

// The index of the first byte beyond ASCII in s, when s is valid UTF-8 holding such bytes.
std::size_t utf8at(std::string_view s) {
  unsigned high = 0;  // gathered without a branch, so that the test is quick where all is ASCII
  for (char c : s) high |= static_cast<unsigned char>(c);
  if ((high & 0x80u) == 0) return std::string_view::npos;
  std::size_t first = std::string_view::npos;
  for (std::size_t i = 0; i < s.size();) {
    std::size_t at = i;
    long cp = decode(s, i);
    if (cp < 0) return std::string_view::npos;
    if (cp >= 0x80 && first == std::string_view::npos) first = at;
  }
  return first;
}

// The position of an INF or NAN word in s in any case, when realconv does not read it.
std::size_t unreadword(std::string_view s) {
  std::size_t i = lead(s);
  if (i == s.size() || digit(s[i])) return std::string_view::npos;
  bool sign = s[i] == '+' || s[i] == '-';
  std::string_view word = s.substr(i + sign, 3);
  using realbits::infword, realbits::nanword;
  if (!samename(word, infword) && !samename(word, nanword)) return std::string_view::npos;
  if (sign && (word == infword || word == nanword)) return std::string_view::npos;  // read
  return i + sign;
}

constexpr unsigned char zeros[products::size]{};  // as many as the widest field

class checker final : public observer {
 public:
  checker(const kind& k, const std::function<void(const finding&)>& out) : k_(k), out_(out) {}
  void line(const seenline& l, const unsigned char* rec) override;
  void end(bool open) override;
  // Reports a Ctrl-Z with bytes behind it, after the end.
  void ctrlz();
  summary sum;

 private:
  void emit(finding f);
  // Emits f about data line l, with the value its slot holds in rec.
  void about(const seenline& l, const unsigned char* rec, finding f) {
    f.values.emplace_back(l.slot, value(rec, k_.p.targets[l.slot]));
    emit(std::move(f));
  }
  void release();  // gives out the findings held
  finding at(const seenline& l, std::size_t col, std::string what, bool error = false,
             std::uint64_t item = 1) const {
    return {l.nr, col, error, std::move(what), item ? item_ : 0, {}, false};
  }
  void data(const seenline& l, const unsigned char* rec);
  void number(const seenline& l, const target& s, const unsigned char* rec);
  void closed(const seenline& l, const unsigned char* rec);
  std::string name(std::size_t slot) const { return std::string(k_.names[slot]); }

  const kind& k_;
  const std::function<void(const finding&)>& out_;
  std::uint64_t item_ = 1;   // the item being read
  std::uint64_t begun_ = 0;  // the line of its first data line
  std::size_t filled_ = 0;   // its data lines
  // The item has only blank data lines so far, which lose nothing at the end of the file; what
  // it would be told is held back, while holding, until a later line shows it is no such end.
  bool blanks_ = false, holding_ = false;
  std::vector<finding> held_;
  std::uint64_t last_ = 0;  // the line seen last, and whether a line feed ended it
  bool lf_ = true;
};

void checker::emit(finding f) {
  // Only what is about the item is held: its lines are few, the comments among them are not.
  if (holding_ && f.item != 0) {
    held_.push_back(std::move(f));
    return;
  }
  ++(f.error ? sum.errors : sum.warnings);
  out_(f);
}

void checker::release() {
  holding_ = false;
  for (finding& f : held_) emit(std::move(f));
  held_.clear();
}

void checker::line(const seenline& l, const unsigned char* rec) {
  const linefacts& f = l.facts;
  last_ = l.nr;
  lf_ = f.lf;
  if (l.k == seenline::data && l.slot == 0 && blank(l.text))
    blanks_ = holding_ = true;  // as data() will
  if (f.crs > 1)
    emit(at(l, f.cr,
            std::to_string(f.crs) +
                " carriage returns without a line feed: vcompile ends lines only at line feeds, "
                "so all the lines they end are read as this one line; save the file with LF or "
                "CR LF line ends",
            true));
  else if (f.crs == 1) {
    finding x = at(l, f.cr,
                   "carriage return without a line feed: vcompile drops it and reads what stands "
                   "on both sides of it as one line");
    if (l.k == seenline::data && l.slot < k_.p.targets.size()) {
      x.what += "; " + name(l.slot) + " is " + shown(rec, k_.p.targets[l.slot]);
      about(l, rec, std::move(x));
    } else {
      x.item = 0;  // nothing stored
      emit(std::move(x));
    }
  }
  if (l.k == seenline::data) return data(l, rec);
  if (l.k == seenline::terminator && l.closes) closed(l, rec);
}

void checker::data(const seenline& l, const unsigned char* rec) {
  const auto& slots = k_.p.targets;
  if (l.slot == slots.size()) {
    release();
    finding f = at(l, 0,
                   "item begun at line " + std::to_string(begun_) + " has more than " +
                       std::to_string(slots.size()) +
                       " data lines: vcompile stops the run here, and this item and everything "
                       "after it are not compiled; is an \"&\" line missing?",
                   true);
    f.stops = true;
    return emit(std::move(f));
  }
  filled_ = l.slot + 1;
  if (l.slot == 0) {
    begun_ = l.nr;
    blanks_ = blank(l.text);
    if (blanks_) {
      holding_ = true;
      emit(at(l, 0,
              "blank line opens an item: it is stored as its " + name(0) +
                  ", and every later line of the item moves one field down; remove it"));
    }
  } else if (blanks_ && !blank(l.text)) {
    blanks_ = false;
    release();
  }
  const target& s = slots[l.slot];
  const linefacts& f = l.facts;
  std::size_t first = lead(l.text);
  if (first != 0 && first != l.text.size() && std::strchr("&*;", l.text[first]))
    return about(l, rec,
                 at(l, first + 1,
                    std::string("a space before \"") + l.text[first] +
                        "\" makes this a data line, stored as " + name(l.slot) + ": " +
                        shown(rec, s) + "; remove the space"));
  if (f.nul)
    about(l, rec,
          at(l, f.nul,
             "NUL byte: the line's text ends here and the rest is dropped; " + name(l.slot) +
                 " is " + shown(rec, s)));
  if (s.how != conv::text) return number(l, s, rec);
  std::size_t len = f.nul ? f.nul - 1 : f.len, keep = s.f.width - 1;
  if (len > keep)
    about(l, rec,
          at(l, keep + 1,
             name(l.slot) + " of " + std::to_string(len) + " characters is longer than its " +
                 std::to_string(keep) + ": stored as " + shown(rec, s)));
  std::size_t u = utf8at(l.text);
  if (u != std::string_view::npos)
    about(l, rec,
          at(l, u + 1,
             "text in UTF-8: the shop shows code page 437, so it reads " + shown(rec, s) +
                 "; save the file in code page 437"));
}

void checker::number(const seenline& l, const target& s, const unsigned char* rec) {
  std::string_view t = l.text;
  auto stored = [&] { return name(l.slot) + " is stored as " + value(rec, s); };
  if (l.facts.len > splitter::maxtext)
    about(l, rec,
          at(l, splitter::maxtext + 1,
             "line of " + std::to_string(l.facts.len) + " characters: only its first " +
                 std::to_string(splitter::maxtext) + " are read; " + stored()));
  if (blank(t)) return;  // an empty number is 0, as meant
  std::size_t end = s.how == conv::real ? realend(t) : intend(t);
  std::size_t word = s.how == conv::real ? unreadword(t) : std::string_view::npos;
  if (word != std::string_view::npos) {
    about(l, rec,
          at(l, word + 1,
             "INF and NAN are read only in upper case behind a sign: " + stored() +
                 "; write +INF, -INF or +NAN"));
  } else if (!blank(t.substr(end))) {
    std::string hint = end > 0 && t[end] == ',' ? "; write a point, not a comma" : "";
    about(l, rec,
          at(l, end + 1,
             (end == 0 ? "not a number: " : "the number ends here and the rest is ignored: ") +
                 stored() + hint));
  }
  if (end == 0) return;
  std::string_view num = t.substr(0, end);
  if (s.how == conv::real) {
    auto bits = decodefixed32(rec + s.f.off);
    float v = std::bit_cast<float>(bits);
    std::string_view mant(num.begin(), std::find_if(num.begin(), num.end(),
                                                    [](char c) { return c == 'e' || c == 'E'; }));
    if (!has(mant, '0', '9')) return;  // INF or NAN
    bool nonzero = has(mant, '1', '9');
    if (std::isinf(v))
      about(l, rec, at(l, 0, "number too large for a 32-bit real: " + stored()));
    else if (v == 0 && nonzero)
      about(l, rec, at(l, 0, "number too small for a 32-bit real: " + stored()));
    return;
  }
  std::string_view digits = num.substr(num.find_first_not_of(" \t\n\v\f\r+"));
  long long v = 0;
  auto [p, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), v);
  if (ec != std::errc{} || v < std::numeric_limits<std::int16_t>::min() ||
      v > std::numeric_limits<std::int16_t>::max())
    about(l, rec,
          at(l, 0,
             name(l.slot) + " " + std::string(digits) +
                 " does not fit 16 bits: stored as its low 16 bits, " + value(rec, s)));
}

void checker::closed(const seenline& l, const unsigned char* rec) {
  release();
  const auto& slots = k_.p.targets;
  finding f = at(l, 0, "");
  for (std::size_t i = filled_; i < slots.size(); ++i) {
    const unsigned char* b = rec + slots[i].f.off;
    if (std::memcmp(b, zeros, slots[i].f.width) == 0) continue;
    f.what += (f.values.empty() ? "" : ", ") + name(i) + " " + shown(rec, slots[i]);
    f.values.emplace_back(i, value(rec, slots[i]));
  }
  if (!f.values.empty()) {
    f.what = "item has only " + plural(filled_, "data line") +
             ", so it carries the previous item's " + f.what + "; give each a line of its own";
    emit(std::move(f));
  }
  ++item_;
  filled_ = 0;
  blanks_ = false;
}

void checker::end(bool open) {
  if (open && blanks_) {  // blank lines at the end of the file: nothing lost
    holding_ = false;
    held_.clear();
  } else if (open) {
    emit({begun_,
          0,
          true,
          "the last item, begun here, has no terminator line: it is not written; add a line "
          "\"&\" after it",
          item_,
          {},
          false});
  }
}

void checker::ctrlz() {
  emit({last_ + (lf_ ? 1 : 0),
        0,
        true,
        "a Ctrl-Z (byte 26) ends the file here: the text after it is never read; remove it",
        item_,
        {},
        false});
}

}  // namespace

summary check(source& in, const kind& k, const std::function<void(const finding&)>& out) {
  zwatch z(in);
  checker c(k, out);
  std::vector<unsigned char> rec(k.p.size);
  result r = observe(z, defaultworkspace().in, k.p, rec.data(), c);
  c.sum.items = r.count;
  c.sum.readerr = r.st == status::readerr;
  c.sum.errors += c.sum.readerr;
  if (r.st == status::ok && z.behind()) c.ctrlz();
  return c.sum;
}

std::string reportline(const std::string& name, const finding& f) {
  std::string s = name + ":" + std::to_string(f.line) + ":";
  if (f.col) s += std::to_string(f.col) + ":";
  return s + (f.error ? " error: " : " warning: ") + f.what + "\n";
}

std::string summaryline(const std::string& name, const summary& s) {
  return name + ": " + plural(s.items, "item") + ", " + plural(s.errors, "error") + ", " +
         plural(s.warnings, "warning") + "\n";
}

}  // namespace varnook
