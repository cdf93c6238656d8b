#include "vdump/diff.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "common/walk.h"
#include "core/names.h"
#include "core/records.h"
#include "vdump/align.h"

namespace varnook {

namespace {

// 64-bit FNV-1a: a fingerprint that tells records apart, not a guard against forgery; records
// it calls equal are compared byte by byte before they are shown as the same.
constexpr std::uint64_t fnvbasis = 14695981039346656037ull, fnvprime = 1099511628211ull;

std::uint64_t mix(std::uint64_t h, const unsigned char* p, std::size_t n) {
  for (std::size_t i = 0; i < n; ++i) h = (h ^ p[i]) * fnvprime;
  return h;
}

// The fingerprint of a record's fields but itemnr, which moves with the item's place.
std::uint64_t whole(const kind& k, const unsigned char* rec) {
  if (!k.itemnr) return mix(fnvbasis, rec, k.compilepass.size);
  const field nr = *k.itemnr;
  return mix(mix(fnvbasis, rec, nr.off), rec + nr.off + nr.width,
             k.compilepass.size - nr.off - nr.width);
}

// The fingerprint of a record's key: the texts of the text fields that open it.
std::uint64_t key(const kind& k, const unsigned char* rec) {
  std::uint64_t h = fnvbasis;
  for (std::size_t i = 0;
       i < k.compilepass.targets.size() && k.compilepass.targets[i].how == conv::text; ++i) {
    const field f = k.compilepass.targets[i].f;
    const auto* end = static_cast<const unsigned char*>(std::memchr(rec + f.off, 0, f.width));
    h = mix(h, rec + f.off, end ? static_cast<std::size_t>(end - rec - f.off) : f.width);
    h = (h ^ 0x100) * fnvprime;  // no byte: the end of a text
  }
  return h;
}

struct prints {
  std::vector<std::uint64_t> whole, key;  // of each record, in file order
};

// Reads every record of s into p, at most limit of them: what is wrong with the file, or empty.
std::string scan(side& s, prints& p, std::uint64_t limit) {
  if (!s.rewind()) return "can't read it again";
  while (const unsigned char* rec = s.next()) {
    if (p.whole.size() == limit)
      return "it holds more than the " + std::to_string(limit) + " records --diff compares";
    p.whole.push_back(whole(*s.k, rec));
    p.key.push_back(key(*s.k, rec));
  }
  if (s.failed()) return "can't read";
  if (s.toolarge()) return toolargetext();
  if (s.tail()) return cutshort(s.tail(), p.whole.size());
  return {};
}

// The items of a gap, old [a0, a1) and new [b0, b1), with the same key: pairs in order, each
// old item with the first new one after the last paired.
std::vector<pairing> bykey(const prints& a, const prints& b, std::uint32_t a0, std::uint32_t a1,
                           std::uint32_t b0, std::uint32_t b1) {
  std::vector<pairing> pairs;
  if (a0 == a1 || b0 == b1) return pairs;
  std::vector<std::pair<std::uint64_t, std::uint32_t>> keys;  // of the new items, sorted
  for (std::uint32_t j = b0; j < b1; ++j) keys.emplace_back(b.key[j], j);
  std::sort(keys.begin(), keys.end());
  std::uint32_t from = b0;
  for (std::uint32_t i = a0; i < a1 && from < b1; ++i) {
    auto it = std::lower_bound(keys.begin(), keys.end(), std::pair(a.key[i], from));
    if (it == keys.end() || it->first != a.key[i]) continue;
    pairs.emplace_back(i, it->second);
    from = it->second + 1;
  }
  return pairs;
}

// The columns (as columns names them) in which two records of items at places x and y differ:
// itemnr only where it differs by more than the items' move, in 16 bits as the numbers go on from
// -32768 after 32767.
std::vector<std::size_t> differing(const kind& k, const unsigned char* x, std::uint64_t xat,
                                   const unsigned char* y, std::uint64_t yat) {
  std::vector<std::size_t> cols;
  std::size_t c = 0;
  if (k.itemnr) {
    auto offset = [&](const unsigned char* r, std::uint64_t at) {
      return static_cast<std::uint16_t>(static_cast<std::uint64_t>(itemnr(k, r)) - at);
    };
    if (offset(x, xat) != offset(y, yat)) cols.push_back(c);
    ++c;
  }
  for (const target& s : k.compilepass.targets) {
    if (std::memcmp(x + s.f.off, y + s.f.off, s.f.width) != 0) cols.push_back(c);
    ++c;
  }
  return cols;
}

// The second reading of both files, item by item in the order the diff shows them.
class walk {
 public:
  walk(side& a, side& b, const prints& pa, const prints& pb, diffform f, csvform form,
       const std::function<bool(std::string_view)>& put)
      : a_(a), b_(b), pa_(pa), pb_(pb), f_(f), form_(form), put_(put) {}

  // Shows the gap before the pair at (i, j), the ends if there is none: false on trouble.
  bool gap(std::uint32_t i, std::uint32_t j) {
    for (const pairing& p : bykey(pa_, pb_, ai_, i, bj_, j))
      if (!upto(p.first, p.second) || !paired()) return false;
    return upto(i, j);
  }
  // Shows the pair of items at ai_ and bj_, the same or changed.
  bool paired() {
    const unsigned char *x = take(a_, pa_, ai_), *y = take(b_, pb_, bj_);
    if (!x || !y) return false;
    std::vector<std::size_t> cols = differing(*a_.k, x, ai_, y, bj_);
    ++ai_, ++bj_;
    if (cols.empty()) {
      ++t.same;
      return true;
    }
    ++t.changed;
    return show({itemchange::changed, ai_, bj_, x, y, std::move(cols)});
  }
  // Writes what is held: false if it could not be written.
  bool flush() {
    if (ok_ && !held_.empty()) ok_ = put_(held_);
    held_.clear();
    return ok_;
  }
  // Adds s to what is held, writing it all once it is large: false if it could not be written.
  bool out(std::string_view s) {
    held_ += s;
    return held_.size() < (1 << 16) || flush();
  }

  tally t;
  std::string file, trouble;  // the file that could not be read in turn, and why

 private:
  // Shows the items before i as removed and those before j as added.
  bool upto(std::uint32_t i, std::uint32_t j) {
    for (; ai_ < i; ++ai_, ++t.removed) {
      const unsigned char* x = take(a_, pa_, ai_);
      if (!x || !show({itemchange::removed, ai_ + 1, 0, x, nullptr, {}})) return false;
    }
    for (; bj_ < j; ++bj_, ++t.added) {
      const unsigned char* y = take(b_, pb_, bj_);
      if (!y || !show({itemchange::added, 0, bj_ + 1, nullptr, y, {}})) return false;
    }
    return true;
  }
  // Writes one item's change in the diff's form: false if it could not be written.
  bool show(const itemchange& c) {
    bool first = first_;
    first_ = false;
    return out(shown(f_, *a_.k, c, first, form_));
  }
  // The record at place at of s, read in turn: null with trouble if it is not the one scanned.
  const unsigned char* take(side& s, const prints& p, std::uint32_t at) {
    const unsigned char* rec = s.next();
    if (!rec || whole(*s.k, rec) != p.whole[at]) {
      file = s.name, trouble = s.failed() ? "can't read" : "it changed while being compared";
      return nullptr;
    }
    return rec;
  }

  side &a_, &b_;
  const prints &pa_, &pb_;
  diffform f_;
  csvform form_;
  const std::function<bool(std::string_view)>& put_;
  std::uint32_t ai_ = 0, bj_ = 0;  // the next item of each file to show
  bool first_ = true, ok_ = true;
  std::string held_;
};

}  // namespace

diffed diff(side& old, side& now, diffform f, const std::function<bool(std::string_view)>& put,
            csvform form, std::uint64_t limit) {
  if (old.k != now.k)
    return {2,
            now.name,
            "it holds " + std::string(now.k->record) + " records and " + old.name + " " +
                std::string(old.k->record) + " records: --diff compares files of one kind",
            {}};
  prints pa, pb;
  for (auto [s, p] : {std::pair{&old, &pa}, std::pair{&now, &pb}})
    if (std::string no = scan(*s, *p, limit); !no.empty()) return {2, s->name, no, {}};
  std::vector<pairing> same = align(pa.whole, pb.whole);
  same.emplace_back(pa.whole.size(), pb.whole.size());  // the ends: no pair
  for (side* s : {&old, &now})
    if (!s->rewind()) return {2, s->name, "can't read it again", {}};
  walk w(old, now, pa, pb, f, form, put);
  bool ok = w.out(opening(f, *old.k, old.name, now.name, form));
  for (std::size_t i = 0; ok && i < same.size(); ++i)
    ok = w.gap(same[i].first, same[i].second) && (i + 1 == same.size() || w.paired());
  if (!w.trouble.empty()) return {2, w.file, w.trouble, w.t};
  for (side* s : {&old, &now})  // nothing more than the first reading found
    if (ok && (s->next() || s->tail() || s->failed() || s->toolarge()))
      return {2, s->name, "it changed while being compared", w.t};
  if (!ok || !w.out(closing(f, w.t)) || !w.flush()) return {2, {}, "can't write", w.t};
  return {w.t.changed + w.t.removed + w.t.added ? 1 : 0, {}, {}, w.t};
}

diffed difffiles(const dumpoptions& o, const std::function<bool(std::string_view)>& put) {
  side sides[2];
  for (std::size_t i = 0; i < 2; ++i) {
    const std::string& name = o.files[i];
    const bool ctl = byctl(name) || samename(extension(name), "ctl");
    const kind* k = o.type ? o.type : ctl ? byctl(name) : byname(name);
    if (!k) return {2, name, "can't tell its kind from its name: use --type cat|pay|shp", {}};
    if (std::string no = sides[i].open(name, *k, ctl); !no.empty()) return {2, name, no, {}};
  }
  const diffform f = o.csv ? diffform::csv : o.json ? diffform::json : diffform::text;
  return diff(sides[0], sides[1], f, put, o.form);
}

}  // namespace varnook
