#include "vdump/diff.h"

#include <algorithm>
#include <cstring>
#include <exception>
#include <vector>

#include "common/walk.h"
#include "core/names.h"
#include "core/records.h"
#include "platform/platform.h"
#include "vdump/align.h"
#include "vdump/input.h"

namespace varnook {

namespace {

// A 64-bit fingerprint that tells records apart, taken 8 bytes a step in four lanes, each step
// waiting only for the one before in its lane; not a guard against forgery. Records it calls
// equal are compared byte by byte before they are shown as the same.
constexpr std::uint64_t basis = 0x9E3779B97F4A7C15ull, prime = 0xFF51AFD7ED558CCDull;

std::uint64_t step(std::uint64_t h, std::uint64_t w) {
  h = (h ^ w) * prime;
  return h ^ (h >> 31);
}

std::uint64_t mix(std::uint64_t h, const unsigned char* p, std::size_t n) {
  // the order of the bytes is the machine's: the print stays here
  auto word = [&](std::size_t at) {
    std::uint64_t w;
    std::memcpy(&w, p + at, 8);
    return w;
  };
  std::uint64_t lane[4] = {h, h ^ 0x243F6A8885A308D3ull, h ^ 0x13198A2E03707344ull,
                           h ^ 0xA4093822299F31D0ull};
  std::size_t i = 0;
  for (; i + 32 <= n; i += 32)
    for (std::size_t l = 0; l < 4; ++l) lane[l] = step(lane[l], word(i + 8 * l));
  for (std::size_t l = 0; i + 8 <= n; i += 8, ++l) lane[l] = step(lane[l], word(i));
  std::uint64_t w = n;  // the length, so that texts that differ only by NULs at the end differ
  for (std::size_t j = 0; i + j < n; ++j) w ^= std::uint64_t{p[i + j]} << (8 * j + 8);
  h = step(step(step(step(lane[0], lane[1]), lane[2]), lane[3]), w);
  return h ^ (h >> 29);
}

// The fingerprint of a record's fields but itemnr, which moves with the item's place.
std::uint64_t whole(const kind& k, const unsigned char* rec) {
  const std::size_t size = k.compilepass.size;
  if (!k.itemnr) return mix(basis, rec, size);
  const field nr = *k.itemnr;
  return mix(mix(basis, rec, nr.off), rec + nr.off + nr.width, size - nr.off - nr.width);
}

// The fingerprint of a record's key: the texts of the text fields that open it.
std::uint64_t key(const kind& k, const unsigned char* rec) {
  std::uint64_t h = basis;
  const auto& targets = k.compilepass.targets;
  for (std::size_t i = 0; i < targets.size() && targets[i].how == conv::text; ++i) {
    const field f = targets[i].f;
    const auto* end = static_cast<const unsigned char*>(std::memchr(rec + f.off, 0, f.width));
    h = mix(h, rec + f.off, end ? static_cast<std::size_t>(end - rec - f.off) : f.width);
  }
  return h;
}

struct prints {
  std::vector<std::uint64_t> whole, key;  // of each record, in file order
};

// Reads every record of s into p, at most limit of them: what is wrong with the file, or empty.
std::string scan(side& s, prints& p, std::uint64_t limit) {
  // The first reading takes large reads; the second, which is also watching for a file that
  // changes, reads as little ahead as the rest of vdump.
  if (!s.rewind(std::size_t{1} << 20)) return "can't read it again";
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

// The first reading of one side, and what it found wrong, if anything.
struct scanning {
  side& s;
  prints& p;
  std::uint64_t limit;
  std::string no;
  std::exception_ptr failed = nullptr;  // memory running out on a thread of its own

  static void run(void* self) {
    auto& j = *static_cast<scanning*>(self);
    try {
      j.no = scan(j.s, j.p, j.limit);
    } catch (...) {
      j.failed = std::current_exception();
    }
  }
};

// Reads both sides at once, the old one on a thread of t's where one is given, the new one on
// this thread; memory running out on the thread runs out here, once both are done.
void scanboth(scanning (&scans)[2], threading t) {
  platform::thread* other = t.cpus() != 1 ? t.start(scanning::run, &scans[0]) : nullptr;
  if (!other) scanning::run(&scans[0]);
  scanning::run(&scans[1]);
  if (other) platform::jointhread(other);
  for (const scanning& s : scans)
    if (s.failed) std::rethrow_exception(s.failed);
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

constexpr std::uint32_t none = ~std::uint32_t{0};

// How the items of the two files are paired: those in order (the same, or changed with their
// key kept), and, of the items left, those moved elsewhere in the file.
struct plan {
  std::vector<pairing> inorder;     // increasing in both
  std::vector<std::uint32_t> from;  // of each new item moved: the old item, or none
  std::vector<bool> moved;          // of each old item: moved elsewhere
};

// Pairs the items left out of inorder wherever they stand: first those of the same fingerprint
// (the same item, moved), then those of the same key (changed and moved), each in file order.
void pairmoved(const prints& a, const prints& b, plan& p) {
  std::vector<bool> pa(a.whole.size()), pb(b.whole.size());
  for (const pairing& q : p.inorder) pa[q.first] = pb[q.second] = true;
  p.from.assign(b.whole.size(), none);
  p.moved.assign(a.whole.size(), false);
  for (const std::vector<std::uint64_t> prints::*by : {&prints::whole, &prints::key}) {
    std::vector<std::pair<std::uint64_t, std::uint32_t>> left;  // old items, sorted
    for (std::uint32_t i = 0; i < a.whole.size(); ++i)
      if (!pa[i] && !p.moved[i]) left.emplace_back((a.*by)[i], i);
    if (left.empty()) return;
    std::sort(left.begin(), left.end());
    for (std::uint32_t j = 0; j < b.whole.size(); ++j) {
      if (pb[j] || p.from[j] != none) continue;
      auto it = std::lower_bound(left.begin(), left.end(), std::pair((b.*by)[j], std::uint32_t{0}));
      while (it != left.end() && it->first == (b.*by)[j] && it->second == none) ++it;
      if (it == left.end() || it->first != (b.*by)[j]) continue;
      p.from[j] = it->second, p.moved[it->second] = true;
      it->second = none;  // taken
    }
  }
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
  // Most pairs are the same but for itemnr: their other bytes compared at once.
  const std::size_t size = k.compilepass.size;
  const std::size_t from = k.itemnr ? k.itemnr->off : size,
                    to = k.itemnr ? from + k.itemnr->width : size;
  if (std::memcmp(x, y, from) == 0 && std::memcmp(x + to, y + to, size - to) == 0) return cols;
  for (const target& s : k.compilepass.targets) {
    if (std::memcmp(x + s.f.off, y + s.f.off, s.f.width) != 0) cols.push_back(c);
    ++c;
  }
  return cols;
}

// Whether records differing in cols are one item changed: most of their fields the same.
bool mostlysame(const kind& k, const std::vector<std::size_t>& cols) {
  return cols.size() * 2 < k.compilepass.targets.size();
}

// The second reading of both files, item by item in the order the diff shows them.
class showing {
 public:
  showing(side& a, side& b, const prints& pa, const prints& pb, const plan& p, diffform f,
          csvform form, textsink& put)
      : a_(a), b_(b), pa_(pa), pb_(pb), p_(p), f_(f), form_(form), put_(put) {}

  // Shows the items up to the pair at (i, j), the ends if there is none: false on trouble.
  bool upto(std::uint32_t i, std::uint32_t j) {
    for (;;) {
      for (; ai_ < i && p_.moved[ai_]; ++ai_)  // shown where it now stands
        if (!read(a_)) return false;
      for (; bj_ < j && p_.from[bj_] != none; ++bj_)
        if (!movedhere()) return false;
      const bool old = ai_ < i, now = bj_ < j;
      if (!old && !now) return true;
      const unsigned char* x = old ? take(a_, pa_, ai_) : nullptr;
      const unsigned char* y = now ? take(b_, pb_, bj_) : nullptr;
      if ((old && !x) || (now && !y)) return false;
      if (x && y) {  // removed and added at one place: one item changed, if mostly the same
        std::vector<std::size_t> cols = differing(*a_.k, x, ai_, y, bj_);
        if (mostlysame(*a_.k, cols)) {
          ++t.changed;
          if (!show({itemchange::changed, ++ai_, ++bj_, x, y, std::move(cols)})) return false;
          continue;
        }
      }
      if (x && (++t.removed, !show({itemchange::removed, ++ai_, 0, x, nullptr, {}}))) return false;
      if (y && (++t.added, !show({itemchange::added, 0, ++bj_, nullptr, y, {}}))) return false;
    }
  }
  // Shows the pair of items at ai_ and bj_, the same or changed.
  bool paired() {
    const unsigned char *x = read(a_), *y = read(b_);
    if (!x || !y) return false;
    return both(x, ai_++, y, bj_++);
  }
  // Writes what is held: false if it could not be written.
  bool flush() {
    if (!endrun()) return false;
    if (ok_ && !held_.empty()) ok_ = put_.put(held_);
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
  // Shows the old item i and the new item j, paired: the same, or changed. Their records are
  // fingerprinted again only where what they show is not what the scan found, or is shown.
  bool both(const unsigned char* x, std::uint32_t i, const unsigned char* y, std::uint32_t j) {
    std::vector<std::size_t> cols = differing(*a_.k, x, i, y, j);
    if ((!cols.empty() || pa_.whole[i] != pb_.whole[j]) &&
        (!as(a_, pa_, i, x) || !as(b_, pb_, j, y)))
      return false;
    if (cols.empty()) {
      ++t.same;
      return i == j || (++t.renumbered, renumbered(i, j));
    }
    ++t.changed;
    return show({itemchange::changed, i + 1, j + 1, x, y, std::move(cols)});
  }
  // Shows the new item at bj_, moved from elsewhere in the old file.
  bool movedhere() {
    const std::uint32_t i = p_.from[bj_];
    const unsigned char* y = take(b_, pb_, bj_);
    if (!y) return false;
    const unsigned char* x = a_.at(i);
    if (!x) return changed(a_);
    return both(x, i, y, bj_);
  }
  // Adds the same item, old i now new j, to the run of items renumbered alike.
  bool renumbered(std::uint32_t i, std::uint32_t j) {
    if (run_.n && i == run_.was + run_.n && j == run_.now + run_.n) return ++run_.n, true;
    if (!endrun()) return false;
    run_ = {i, j, 1};
    return true;
  }
  // Shows the run of renumbered items, if any.
  bool endrun() {
    if (!run_.n) return true;
    itemchange c{itemchange::renumbered, run_.was + 1, run_.now + 1, nullptr, nullptr, {}};
    c.count = run_.n;
    run_.n = 0;
    return show(c);
  }
  // Writes one item's change in the diff's form: false if it could not be written.
  bool show(const itemchange& c) {
    if (c.what != itemchange::renumbered && !endrun()) return false;
    bool first = first_;
    first_ = false;
    return out(shown(f_, *a_.k, c, first, form_));
  }
  // The next record of s: null with trouble if there is none.
  const unsigned char* read(side& s) {
    const unsigned char* rec = s.next();
    return rec ? rec : (changed(s), nullptr);
  }
  // Whether rec is the record at place at of s as it was scanned: false with trouble if not.
  bool as(side& s, const prints& p, std::uint32_t at, const unsigned char* rec) {
    return whole(*s.k, rec) == p.whole[at] || changed(s);
  }
  // The record at place at of s, read in turn: null with trouble if it is not the one scanned.
  const unsigned char* take(side& s, const prints& p, std::uint32_t at) {
    const unsigned char* rec = read(s);
    return rec && as(s, p, at, rec) ? rec : nullptr;
  }
  // The trouble of a file that is not as it was scanned: false.
  bool changed(side& s) {
    file = s.name, trouble = s.failed() ? "can't read" : "it changed while being compared";
    return false;
  }

  side &a_, &b_;
  const prints &pa_, &pb_;
  const plan& p_;
  diffform f_;
  csvform form_;
  textsink& put_;
  std::uint32_t ai_ = 0, bj_ = 0;  // the next item of each file to show
  struct {
    std::uint32_t was, now, n;  // the first old and new places, and how many
  } run_{0, 0, 0};
  bool first_ = true, ok_ = true;
  std::string held_;
};

}  // namespace

diffed diff(side& old, side& now, diffform f, textsink& put, csvform form, std::uint64_t limit,
            threading t) {
  if (old.k != now.k)
    return {2,
            now.name,
            "it holds " + std::string(now.k->record) + " records and " + old.name + " " +
                std::string(old.k->record) + " records: --diff compares files of one kind",
            {}};
  prints pa, pb;
  scanning scans[2] = {{old, pa, limit, {}, nullptr}, {now, pb, limit, {}, nullptr}};
  scanboth(scans, t);
  for (const scanning& s : scans)
    if (!s.no.empty()) return {2, s.s.name, s.no, {}};
  plan p;
  {
    std::vector<pairing> same = align(pa.whole, pb.whole);
    same.emplace_back(pa.whole.size(), pb.whole.size());  // the ends: no pair
    std::uint32_t a0 = 0, b0 = 0;
    for (const pairing& q : same) {
      for (const pairing& k : bykey(pa, pb, a0, q.first, b0, q.second)) p.inorder.push_back(k);
      if (q.first < pa.whole.size()) p.inorder.push_back(q);
      a0 = q.first + 1, b0 = q.second + 1;
    }
  }
  pairmoved(pa, pb, p);
  for (side* s : {&old, &now})
    if (!s->rewind()) return {2, s->name, "can't read it again", {}};
  showing w(old, now, pa, pb, p, f, form, put);
  bool ok = w.out(opening(f, *old.k, old.name, now.name, form));
  for (std::size_t i = 0; ok && i < p.inorder.size(); ++i)
    ok = w.upto(p.inorder[i].first, p.inorder[i].second) && w.paired();
  ok = ok && w.upto(static_cast<std::uint32_t>(pa.whole.size()),
                    static_cast<std::uint32_t>(pb.whole.size()));
  if (!w.trouble.empty()) return {2, w.file, w.trouble, w.t};
  for (side* s : {&old, &now})  // nothing more than the first reading found
    if (ok && (s->next() || s->tail() || s->failed() || s->toolarge()))
      return {2, s->name, "it changed while being compared", w.t};
  if (!ok || !w.flush() || !w.out(closing(f, w.t)) || !w.flush())
    return {2, {}, "can't write", w.t};
  return {differ(w.t) ? 1 : 0, {}, {}, w.t};
}

diffed difffiles(const dumpoptions& o, textsink& put) {
  bool ctl[2];
  const kind* k[2];
  for (std::size_t i = 0; i < 2; ++i) {
    const std::string& name = o.files[i];
    ctl[i] = byctl(name) || samename(extension(name), "ctl");
    k[i] = o.type ? o.type : ctl[i] ? byctl(name) : byname(name);
  }
  // A side whose name tells no kind takes the other's.
  for (std::size_t i = 0; i < 2; ++i)
    if (!k[i]) k[i] = k[1 - i];
  if (!k[0])
    return {2, o.files[0], "can't tell its kind from its name: use --type cat|pay|shp", {}};
  input files[2] = {input(o.files[0]), input(o.files[1])};
  side sides[2];
  for (std::size_t i = 0; i < 2; ++i) {
    std::string no = files[i].load();
    if (no.empty()) no = sides[i].open(files[i], *k[i], ctl[i]);
    if (!no.empty()) return {2, o.files[i], no, {}};
  }
  const diffform f = o.csv ? diffform::csv : o.json ? diffform::json : diffform::text;
  return diff(sides[0], sides[1], f, put, o.form);
}

}  // namespace varnook
