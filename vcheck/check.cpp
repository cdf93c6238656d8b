#include "vcheck/check.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <string_view>

#include "common/cp437.h"
#include "common/fields.h"
#include "common/memcompile.h"
#include "common/utf8.h"
#include "core/bitcast.h"
#include "core/convert.h"
#include "core/names.h"
#include "core/reader.h"
#include "core/realbits.h"
#include "core/splitter.h"
#include "vcheck/guess.h"
#include "vcheck/head.h"

namespace varnook {
namespace {

constexpr char ctrlz = 26;

// Passes a source's bytes on unchanged, noting whether bytes stand behind the first Ctrl-Z.
class behindctrlz final : public source {
 public:
  explicit behindctrlz(source& in) : in_(in) {}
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

// The blanks that start a line, named: "a space", "2 tabs", "spaces and tabs".
std::string blanks(std::string_view s) {
  std::string_view b = s.substr(0, lead(s));
  auto tabs = static_cast<std::size_t>(std::count(b.begin(), b.end(), '\t'));
  if (tabs != 0 && tabs != b.size()) return "spaces and tabs";
  std::string one = tabs ? "tab" : "space";
  return b.size() == 1 ? "a " + one : plural(b.size(), one);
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

// True when s holds a byte beyond ASCII; gathered without a branch, so that the test is quick
// where all is ASCII.
bool highbytes(std::string_view s) {
  unsigned high = 0;
  for (char c : s) high |= static_cast<unsigned char>(c);
  return (high & 0x80u) != 0;
}

// The index of the first byte beyond ASCII in s, when s is valid UTF-8 holding such bytes.
std::size_t utf8at(std::string_view s) {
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

// What a data line looks like, for telling where an item most likely begins.
enum class shape : unsigned char { blank, number, text };

shape shapeof(std::string_view t) {
  if (blank(t)) return shape::blank;
  std::size_t end = realend(t);
  return end > 0 && blank(t.substr(end)) ? shape::number : shape::text;
}

constexpr unsigned char zeros[products::size]{};  // as many as the widest field

class checker final : public observer {
 public:
  checker(const kind& k, const std::function<void(const finding&)>& out, looks lk)
      : k_(k), out_(out), bom_(lk == looks::utf8bom) {}
  void line(const seenline& l, const unsigned char* rec) override;
  void end(bool open) override;
  // Reports a Ctrl-Z with bytes behind it, after the end.
  void ctrlz();
  // Reports a file in UTF-16, and nothing more.
  void utf16();
  // Reports a file that holds no item, unless what was reported says why.
  void empty();
  summary sum;

 private:
  void emit(finding f);
  // Emits f about data line l, with the value its slot holds in rec.
  void about(const seenline& l, const unsigned char* rec, finding f) {
    f.values.emplace_back(l.slot, value(rec, k_.compilepass.targets[l.slot]));
    emit(std::move(f));
  }
  void release();  // gives out the findings held
  finding at(const seenline& l, std::size_t col, std::string what,
             level lvl = level::warning) const {
    return {l.nr, col, lvl, std::move(what), item_, {}, false};
  }
  void data(const seenline& l, const unsigned char* rec);
  void overlong(const seenline& l);
  void text(const seenline& l, const target& s, const unsigned char* rec);
  void number(const seenline& l, const target& s, const unsigned char* rec);
  void closed(const seenline& l, const unsigned char* rec);
  void missing(const seenline& l, const unsigned char* rec);
  void left(const seenline& l, const unsigned char* rec);
  std::string name(std::size_t slot) const { return std::string(k_.names[slot]); }
  std::string entry() const { return std::string(k_.entry); }
  std::string an() const { return (k_.entry[0] == 'i' ? "an " : "a ") + entry(); }

  const kind& k_;
  const std::function<void(const finding&)>& out_;
  std::uint64_t item_ = 1;   // the item being read
  std::uint64_t begun_ = 0;  // the line of its first data line
  std::size_t filled_ = 0;   // its data lines
  // The shape of its data lines and where each stands, as far as an item that follows it
  // within it could reach.
  struct seen {
    std::uint64_t nr;
    shape sh;
  };
  std::vector<seen> shapes_;
  std::vector<bool> set_;  // the slots that some line has filled
  // The item has only blank data lines so far, which lose nothing at the end of the file; what
  // it would be told is held back, while holding, until a later line shows it is no such end.
  bool blanks_ = false, holding_ = false;
  std::vector<finding> held_;
  std::uint64_t last_ = 0;  // the line seen last, and whether a line feed ended it
  bool lf_ = true;
  bool bom_;  // a UTF-8 byte-order mark begins the first line
  // What made the item's first line a data line, moving the others down, if it can be told.
  std::string shift_;
  bool muted_ = false;  // nothing more is reported
  bool told_ = false;   // a finding says why no item is written: none open, or a stop
};

void checker::emit(finding f) {
  if (muted_) return;
  // Only what is about the item is held: its lines are few, the comments among them are not.
  if (holding_ && f.item != 0) {
    held_.push_back(std::move(f));
    return;
  }
  ++(f.lvl == level::error ? sum.errors : sum.warnings);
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
                "CR LF line ends, or let vcheck --fix end them",
            level::error));
  else if (f.crs == 1) {
    finding x = at(l, f.cr,
                   "carriage return without a line feed: vcompile drops it and reads what stands "
                   "on both sides of it as one line");
    if (l.k == seenline::data && l.slot < k_.compilepass.targets.size()) {
      x.what += "; " + name(l.slot) + " is " + shown(rec, k_.compilepass.targets[l.slot]);
      about(l, rec, std::move(x));
    } else {
      x.item = 0;  // nothing stored
      emit(std::move(x));
    }
  }
  if (l.k == seenline::data) return data(l, rec);
  if (l.k == seenline::terminator && l.closes) closed(l, rec);
}

void checker::overlong(const seenline& l) {
  release();
  std::size_t first = lead(l.text);
  std::string cause = "is an \"&\" line missing?";
  if (!shift_.empty()) cause = shift_;
  if (first != 0 && first < l.text.size() && l.text[first] == '&')
    cause = blanks(l.text) + " before \"&\" makes this line a data line, not a terminator line; " +
            (first == 1 ? "remove it" : "remove them");
  finding f = at(l, 0,
                 entry() + " begun at line " + std::to_string(begun_) + " has more than " +
                     plural(k_.compilepass.targets.size(), "data line") + ": ",
                 level::error);
  if (l.beyond) {
    f.what += "vcompile would stop the run here too; " + cause;
  } else {
    f.what += "vcompile stops the run here, and this " + entry() +
              " and everything after it are not compiled (vcheck reads on); " + cause;
    f.stops = true;
  }
  told_ = true;
  emit(std::move(f));
}

void checker::data(const seenline& l, const unsigned char* rec) {
  const auto& slots = k_.compilepass.targets;
  if (l.slot < slots.size() + k_.minlines) shapes_.push_back({l.nr, shapeof(l.text)});
  if (l.slot == slots.size()) return overlong(l);
  std::size_t first = lead(l.text);
  bool blanked = first != 0 && first != l.text.size() && std::strchr("&*;", l.text[first]);
  // Spelt only for a line that needs it: they would cost every line an allocation.
  auto blankbefore = [&] {
    std::string line = l.text[first] == '&'
                           ? "a terminator line, so the " + entry() + " goes on past it"
                           : "a comment line";
    return blanks(l.text) + " before \"" + l.text[first] + "\" makes this a data line, not " + line;
  };
  auto remove = [&] {
    return std::string("; remove ") + (first == 1 ? "it" : "them") + ", or let vcheck --fix do it";
  };
  if (l.slot > slots.size()) {  // of an item that fills nothing more
    if (blanked) emit(at(l, first + 1, blankbefore() + remove()));
    return;
  }
  filled_ = l.slot + 1;
  if (set_.empty()) set_.resize(slots.size());
  set_[l.slot] = true;
  if (l.slot == 0) {
    begun_ = l.nr;
    blanks_ = blank(l.text);
    shift_.clear();
    if (blanks_)
      shift_ = "the blank line that opens it moves every later line one field down; remove it";
    else if (blanked)
      shift_ = blanks(l.text) + " before \"" + l.text[first] + "\" at line " +
               std::to_string(l.nr) + " make it a data line; remove them";
    else if (l.text[first] == '#')
      shift_ =
          "the \"#\" line that opens it begins no comment; begin a comment with \"*\" or "
          "\";\"";
    if (blanks_) {
      holding_ = true;
      emit(at(l, 0,
              "blank line opens " + an() + ": it is stored as its " + name(0) +
                  ", and every later line of the " + entry() + " moves one field down; remove it"));
    }
  } else if (blanks_ && !blank(l.text)) {
    blanks_ = false;
    release();
  }
  const target& s = slots[l.slot];
  const linefacts& f = l.facts;
  if (l.nr == 1 && bom_ && l.text.size() >= 3) {
    std::string_view rest = l.text.substr(3);
    char c = rest.empty() ? '\0' : rest[0];
    std::string what = c == '*' || c == ';' ? "the first line, a comment, is read as a data line"
                       : c == '&'           ? "the first line, a terminator, is read as a data line"
                                            : "";
    std::string moved =
        what.empty() ? "" : ", and every later line fills the field after the one meant";
    if (!what.empty())
      shift_ =
          "the byte-order mark made line 1 a data line; remove the mark, or let vcheck --fix "
          "remove it";
    if (what.empty()) what = "the first line's text begins with them";
    about(l, rec,
          at(l, 1,
             "a UTF-8 byte-order mark begins the file: vcompile reads its 3 bytes as text, so " +
                 what + ": " + name(l.slot) + " is stored as " + shown(rec, s) + moved +
                 "; remove the mark, or let vcheck --fix remove it",
             level::error));
  }
  if (blanked)
    return about(l, rec,
                 at(l, first + 1,
                    blankbefore() + ": it is stored as " + name(l.slot) +
                        (s.how == conv::text ? "" : ", " + value(rec, s)) + remove()));
  if (l.slot == 0 && first < l.text.size() && l.text[first] == '#')
    about(l, rec,
          at(l, first + 1,
             "\"#\" does not begin a comment line: this line, most likely meant as one, is "
             "stored as " +
                 name(0) + " " + shown(rec, s) + ", and every later line of the " + entry() +
                 " moves one field down; begin a comment with \"*\" or \";\""));
  if (f.nul)
    about(l, rec,
          at(l, f.nul,
             "NUL byte: the line's text ends here and the rest is dropped; " + name(l.slot) +
                 " is " + shown(rec, s)));
  if (s.how != conv::text) return number(l, s, rec);
  text(l, s, rec);
}

void checker::text(const seenline& l, const target& s, const unsigned char* rec) {
  const linefacts& f = l.facts;
  std::size_t len = f.nul ? f.nul - 1 : f.len, keep = s.f.width - 1;
  if (len > keep)
    about(l, rec,
          at(l, keep + 1,
             name(l.slot) + " of " + std::to_string(len) + " characters is longer than its " +
                 std::to_string(keep) + ": stored as " + shown(rec, s)));
  std::size_t skip = l.nr == 1 && bom_ ? std::min<std::size_t>(3, l.text.size()) : 0;
  std::string_view t = l.text.substr(skip);
  if (!highbytes(t)) return;  // ASCII: in every code page the same
  std::size_t u = utf8at(t);
  if (u != std::string_view::npos)
    return about(l, rec,
                 at(l, skip + u + 1,
                    "text in UTF-8: the shop shows code page 437, so it reads " + shown(rec, s) +
                        "; save the file in code page 437, or let vcheck --fix convert it"));
  std::size_t w = cp1252at(t);
  if (w != std::string_view::npos)
    about(l, rec,
          at(l, skip + w + 1,
             "text most likely in Windows-1252 or Latin-1: the shop shows code page 437, so it "
             "reads " +
                 shown(rec, s) + ", not \"" + from1252(value(rec, s)) +
                 "\"; save the file in code page 437, or let vcheck --fix convert it"));
}

void checker::number(const seenline& l, const target& s, const unsigned char* rec) {
  std::string_view t = l.text;
  auto stored = [&] { return name(l.slot) + " is stored as " + value(rec, s); };
  if (l.facts.len > splitter::maxtext)
    about(l, rec,
          at(l, splitter::maxtext + 1,
             "line of " + std::to_string(l.facts.len) + " characters: only its first " +
                 std::to_string(splitter::maxtext) + " are read; " + stored()));
  if (blank(t)) {
    std::string n = name(l.slot);
    return about(l, rec,
                 at(l, 0,
                    (t.empty() ? "empty line as " : "blank line as ") + n + ": " + stored() +
                        "; write a number here, or remove this line if " + n + " is on the next"));
  }
  std::size_t end = s.how == conv::real ? realend(t) : intend(t);
  std::size_t word = s.how == conv::real ? unreadword(t) : std::string_view::npos;
  if (word != std::string_view::npos) {
    about(l, rec,
          at(l, word + 1,
             "INF and NAN are read only in upper case behind a sign: " + stored() +
                 "; write +INF, -INF or +NAN"));
  } else if (!blank(t.substr(end))) {
    std::string hint;
    if (meant m = s.how == conv::real ? meantnumber(t) : meant{}; !m.number.empty())
      hint = "; write " + m.number +
             (m.orelse.empty() ? "" : ", or " + m.orelse + " if the comma separates thousands");
    about(l, rec,
          at(l, end + 1,
             (end == 0 ? "not a number: " : "the number ends here and the rest is ignored: ") +
                 stored() + hint));
  }
  if (end == 0) return;
  std::string_view num = t.substr(0, end);
  if (s.how == conv::real) {
    auto bits = decodefixed32(rec + s.f.off);
    float v = bitcast<float>(bits);
    std::string_view mant = num.substr(0, num.find_first_of("eE"));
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

// Where an item's own lines hold what looks like the first lines of the next one.
void checker::missing(const seenline& l, const unsigned char* rec) {
  const auto& slots = k_.compilepass.targets;
  const std::size_t m = k_.minlines;  // the lines every item gives
  auto fits = [&](std::size_t from) {
    for (std::size_t j = 0; j < m; ++j) {
      shape sh = shapes_[from + j].sh;
      if (slots[j].how != conv::text ? sh != shape::number : j < 2 && sh != shape::text)
        return false;
    }
    return true;
  };
  for (std::size_t s = m; s <= slots.size() && s + m <= shapes_.size(); ++s) {
    if (!fits(s)) continue;
    std::string names;
    for (std::size_t j = 0; j < m; ++j) names += (j ? ", " : "") + name(j);
    finding f{shapes_[s].nr,
              0,
              level::error,
              "an \"&\" line is most likely missing before this line: it and the " +
                  plural(m - 1, "line") + " after it have the shape of " + an() +
                  (m < slots.size() ? "'s first lines (" : " (") + names + ")",
              item_,
              {},
              false};
    if (s < slots.size()) {
      f.what += ", and are stored as " + name(s) + " to " +
                name(std::min(s + m, slots.size()) - 1) + " of the " + entry() + " begun at line " +
                std::to_string(begun_);
      if (l.closes && !l.beyond)
        for (std::size_t j = s; j < std::min(s + m, slots.size()); ++j)
          f.values.emplace_back(j, value(rec, slots[j]));
    }
    return emit(std::move(f));
  }
}

// Fields that an item with too few lines does not give: carried over, or never set.
void checker::left(const seenline& l, const unsigned char* rec) {
  const auto& slots = k_.compilepass.targets;
  std::string carried, unset;
  finding f = at(l, 0, "");
  for (std::size_t i = filled_; i < k_.minlines; ++i) {
    std::string& list = set_.size() > i && set_[i] ? carried : unset;
    list += (list.empty() ? "" : ", ") + name(i) + " " + shown(rec, slots[i]);
    f.values.emplace_back(i, value(rec, slots[i]));
  }
  for (std::size_t i = std::max(filled_, k_.minlines); i < slots.size(); ++i) {
    const unsigned char* b = rec + slots[i].f.off;
    if (std::memcmp(b, zeros, slots[i].f.width) == 0) continue;  // cleared, as meant
    carried += (carried.empty() ? "" : ", ") + name(i) + " " + shown(rec, slots[i]);
    f.values.emplace_back(i, value(rec, slots[i]));
  }
  if (f.values.empty()) return;
  if (l.beyond) f.values.clear();  // not written
  f.what = entry() + " has only " + plural(filled_, "data line") + ", so it ";
  if (!carried.empty()) f.what += "carries the previous " + entry() + "'s " + carried;
  if (!carried.empty() && !unset.empty()) f.what += " and ";
  if (!unset.empty()) f.what += "leaves " + unset;
  f.what += "; give each a line of its own";
  emit(std::move(f));
}

void checker::closed(const seenline& l, const unsigned char* rec) {
  release();
  missing(l, rec);
  left(l, rec);
  ++item_;
  filled_ = 0;
  blanks_ = false;
  shapes_.clear();
}

void checker::end(bool open) {
  if (open && blanks_) {  // blank lines at the end of the file: nothing lost
    holding_ = false;
    held_.clear();
  } else if (open) {
    told_ = true;
    emit({begun_,
          0,
          level::error,
          "the last " + entry() +
              ", begun here, has no terminator line: it is not written; add a "
              "line \"&\" after it",
          item_,
          {},
          false});
  }
}

void checker::ctrlz() {
  emit({last_ + (lf_ ? 1 : 0),
        0,
        level::error,
        "a Ctrl-Z (byte 26) ends the file here: the text after it is never read; remove it",
        item_,
        {},
        false});
}

void checker::utf16() {
  emit({1,
        0,
        level::error,
        "the file is in UTF-16 (what Windows calls \"Unicode\"): vcompile reads it byte by "
        "byte, a NUL in every character, and compiles nothing as meant; save it in code page "
        "437, or let vcheck --fix convert it",
        0,
        {},
        false});
  muted_ = true;
}

void checker::empty() {
  if (told_ || sum.readerr) return;
  emit({1,
        0,
        level::error,
        "the file holds no " + entry() + ": vcompile writes " + std::string(k_.compilepass.out) +
            " empty from it; each " + entry() + " is its lines and then a line \"&\"",
        0,
        {},
        false});
}

}  // namespace

summary check(source& in, const kind& k, const std::function<void(const finding&)>& out) {
  peeked head(in);
  behindctrlz z(head);
  looks lk = lookat(head.head());
  checker c(k, out, lk);
  if (lk == looks::utf16le || lk == looks::utf16be) c.utf16();
  std::vector<unsigned char> rec(k.compilepass.size);
  result r = observe(z, defaultworkspace().in, k.compilepass, rec.data(), c);
  c.sum.items = r.count;
  c.sum.readerr = r.st == status::readerr;
  c.sum.errors += c.sum.readerr;
  if (r.st != status::readerr && z.behind()) c.ctrlz();
  if (r.count == 0) c.empty();
  return c.sum;
}

std::string reportline(const std::string& name, const finding& f) {
  static constexpr std::string_view grade[] = {" note: ", " warning: ", " error: "};
  std::string s = name + ":" + std::to_string(f.line) + ":";
  if (f.col) s += std::to_string(f.col) + ":";
  return s + std::string(grade[static_cast<int>(f.lvl)]) + f.what + "\n";
}

std::string plural(std::size_t n, const std::string& what) {
  return std::to_string(n) + " " + what + (n == 1 ? "" : "s");
}

std::string summaryline(const std::string& name, const kind& k, const summary& s) {
  return name + ": " + plural(s.items, std::string(k.entry)) + ", " + plural(s.errors, "error") +
         ", " + plural(s.warnings, "warning") + "\n";
}

}  // namespace varnook
