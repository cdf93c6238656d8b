#include "vcheck/check.h"

#include <cstring>
#include <string_view>

#include "common/memcompile.h"
#include "common/report.h"
#include "common/shown.h"
#include "core/reader.h"
#include "vcheck/head.h"
#include "vcheck/outbox.h"
#include "vcheck/rules.h"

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

// Watches the reading loop: keeps the facts of the item and the file, and runs each rule of a
// line's scopes in the order of the table.
class checker final : public observer {
 public:
  checker(const kind& k, outbox& out, bool bom) : k_(k), out_(out) { file_.bom = bom; }
  void line(const seenline& l, const unsigned char* rec) override;
  void end(bool open) override {
    file_.open = open;
    if (open && item_.blank) out_.drop();  // blank lines at the end of the file: nothing lost
  }
  // Runs the rules of the file, at its end.
  void finish(const result& r, bool behind, const unsigned char* rec);

 private:
  // Runs the rules of one scope: true when one of them ended the line.
  bool run(scope on, const seenline* l, const unsigned char* rec) {
    seen s{k_, l, rec, item_, file_};
    for (const rule& r : rules)
      if (r.on == on && r.run(s, out_)) return true;
    return false;
  }
  void learn(const seenline& l);

  const kind& k_;
  outbox& out_;
  itemfacts item_;
  filefacts file_;
};

// What the data line l tells of its item, before any rule looks at it.
void checker::learn(const seenline& l) {
  const std::size_t slots = k_.compilepass.targets.size();
  if (l.slot < slots + k_.minlines && item_.nshapes < item_.shapes.size())
    item_.shapes[item_.nshapes++] = {l.nr, shapeof(l.text)};
  if (l.slot == slots && !l.beyond) file_.stop = l.nr;
  if (l.slot >= slots) {
    out_.release();  // an over-long item is no blank end of the file
    return;
  }
  item_.filled = l.slot + 1;
  file_.set |= 1u << l.slot;
  bool blank = blankline(l.text);
  if (l.slot == 0) {
    item_.begun = l.nr;
    item_.blank = blank;
    std::size_t first = lead(l.text);
    char c = first < l.text.size() ? l.text[first] : '\0';
    item_.first = blank                                              ? opener::blank
                  : first != 0 && (c == '&' || c == '*' || c == ';') ? opener::blanked
                  : c == '#'                                         ? opener::hash
                  : l.nr == 1 && file_.bom && l.text.size() >= 3 &&
                          std::strchr("*;&", l.text.size() > 3 ? l.text[3] : 'x')
                      ? opener::bom
                      : opener::text;
    item_.blanks = first;
    item_.sign = c;
    if (blank) out_.hold();  // until a later line shows that the item is no blank end
  } else if (item_.blank && !blank) {
    item_.blank = false;
    out_.release();
  }
}

void checker::line(const seenline& l, const unsigned char* rec) {
  file_.last = l.nr;
  file_.lf = l.facts.lf;
  if (l.k == seenline::data) learn(l);
  run(scope::line, &l, rec);
  if (l.k == seenline::data) {
    const auto& slots = k_.compilepass.targets;
    if (l.slot >= slots.size()) {
      run(scope::past, &l, rec);
    } else if (!run(scope::filled, &l, rec)) {
      bool text = slots[l.slot].how == conv::text;
      run(text ? scope::text : scope::number, &l, rec);
      if (text && !file_.cp1252) file_.cp1252 = formof(filetext(l, file_), false) == form::cp1252;
    }
  } else if (l.k == seenline::terminator && l.closes) {
    out_.release();
    run(scope::item, &l, rec);
    const std::uint64_t next = item_.nr + 1;
    item_ = {};
    item_.nr = next;
  }
}

void checker::finish(const result& r, bool behind, const unsigned char* rec) {
  file_.items = r.count;
  file_.readerr = r.st == status::readerr;
  file_.behind = behind;
  out_.finish();
  run(scope::file, nullptr, rec);
}

// Counts lines and nothing more: for a file that no rule can read as meant.
class counter final : public observer {
 public:
  void line(const seenline&, const unsigned char*) override {}
  void end(bool) override {}
};

}  // namespace

summary check(source& in, const kind& k, const std::function<void(const finding&)>& out,
              bool every) {
  peeked head(in);
  behindctrlz z(head);
  looks lk = lookat(head.head());
  summary s;
  outbox box(out, every, s);
  std::vector<unsigned char> rec(k.compilepass.size);
  result r{};
  if (lk == looks::utf16le || lk == looks::utf16be) {
    box.put(utf16finding());
    counter c;
    r = observe(z, defaultworkspace().in, k.compilepass, rec.data(), c);
  } else {
    checker c(k, box, lk == looks::utf8bom);
    r = observe(z, defaultworkspace().in, k.compilepass, rec.data(), c);
    c.finish(r, r.st != status::readerr && z.behind(), rec.data());
  }
  s.items = r.count;
  s.readerr = r.st == status::readerr;
  s.errors += s.readerr;
  return s;
}

std::string reportline(const std::string& name, const finding& f) {
  static constexpr std::string_view grade[] = {" note: ", " warning: ", " error: "};
  std::string s = shownname(name) + ":";
  if (f.line) s += std::to_string(f.line) + ":";
  if (f.col) s += std::to_string(f.col) + ":";
  return s + std::string(grade[static_cast<int>(f.lvl)]) + f.what + "\n";
}

std::string summaryline(const std::string& name, const kind& k, const summary& s) {
  auto part = [](std::uint64_t n, std::string_view what, const summary::spread& sp) {
    std::string p = count(n, what);
    if (sp.findings)
      p += " (" + std::to_string(sp.findings) + " on " + count(sp.lines, "line") + ")";
    return p;
  };
  return shownname(name) + ": " + count(s.items, k.entry) + ", " +
         part(s.errors, "error", s.errorspread) + ", " +
         part(s.warnings, "warning", s.warningspread) + "\n";
}

}  // namespace varnook
