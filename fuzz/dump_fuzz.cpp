// Reads any bytes as each kind of compiled file, as vdump shows them, and checks each form
// against the records themselves: the table has a line for each record below its heading, in
// UTF-8; the CSV splits back into a row for each record with the very cells of it; the JSON is
// strict JSON with an element for each record; a control file recovered compiles back to the
// same bytes, whole and a few bytes a read, and so does the one made from the file's CSV. Read
// from a file a few bytes at a time, each form is the same; read from one that fails part-way,
// no control file is given out. The diff of the records against themselves, and against them in
// reverse, pairs every item.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "common/kinds.h"
#include "common/walk.h"
#include "core/bytes.h"
#include "fuzz/check.h"
#include "fuzz/sheetrows.h"
#include "tests/support/compiled.h"
#include "tests/support/dumped.h"
#include "tests/support/strictjson.h"
#include "vdump/cells.h"
#include "vdump/csv.h"
#include "vdump/ctl.h"
#include "vdump/diff.h"
#include "vdump/json.h"
#include "vdump/sheet.h"
#include "vdump/table.h"

namespace varnook {

namespace {

// The bytes of a compiled file, read at most step bytes at a time, failing after failat.
class trickle final : public recordbytes {
 public:
  trickle(std::string_view bytes, std::size_t step, std::size_t failat = stepsource::npos)
      : bytes_(bytes), step_(step), failat_(failat) {}
  std::unique_ptr<source> open() override {
    return std::make_unique<stepsource>(bytes_, failat_, step_);
  }
  std::string_view name() const override { return "fuzz"; }

 private:
  std::string_view bytes_;
  std::size_t step_, failat_;
};

// What a form of the records gives out, and how its reading ended.
struct given {
  std::string text;
  walked read;
};

template <class F>
given collect(F form) {
  stringsink out;
  given g;
  g.read = form(out);
  g.text = std::move(out.text);
  return g;
}

// Each form read a few bytes at a time is the form of the bytes in memory, and tells how many
// records it read; a control file is given out only when read to the end.
void checkstreamed(const kind& k, std::string_view bytes, std::size_t step, std::size_t failat) {
  const std::uint64_t n = bytes.size() / k.compilepass.size;
  auto whole = [&](const walked& w) {
    CHECK(!w.failed && !w.toolarge && w.count == n &&
          w.partial == bytes.size() % k.compilepass.size);
  };
  trickle t(bytes, step);
  given g = collect([&](textsink& out) { return table(k, t, out); });
  whole(g.read);
  CHECK(g.text == table(k, bytes));
  g = collect([&](textsink& out) { return csv(k, t, out); });
  whole(g.read);
  CHECK(g.text == csv(k, bytes));
  g = collect([&](textsink& out) { return json(k, t, out); });
  whole(g.read);
  CHECK(g.text == json(k, bytes, "fuzz"));
  recovered r;
  g = collect([&](textsink& out) { return (r = recover(k, t, out)).read; });
  const textrecovered m = recover(k, bytes, "fuzz");
  CHECK(g.text == m.text && r.no.has_value() == m.no.has_value());
  if (failat < bytes.size()) {
    trickle failing(bytes, step, failat);
    g = collect([&](textsink& out) { return (r = recover(k, failing, out)).read; });
    CHECK(g.text.empty() || !g.read.failed);
    if (!g.text.empty()) CHECK(g.text == m.text);
  }
}

// The cells of each whole record in bytes.
std::vector<std::vector<cell>> records(const kind& k, std::string_view bytes) {
  std::vector<std::vector<cell>> got;
  eachrecord(k, bytes, [&](std::size_t, const unsigned char* rec) {
    got.push_back(cells(k, rec));
    return true;
  });
  return got;
}

void checktable(const kind& k, std::string_view bytes, std::size_t n) {
  const std::string t = table(k, bytes);
  CHECK(strict::utf8(t));
  CHECK(!t.empty() && t.back() == '\n');
  CHECK(static_cast<std::size_t>(std::count(t.begin(), t.end(), '\n')) == n + 1);
}

void checkcsv(const kind& k, const std::string& text, const std::vector<std::vector<cell>>& recs) {
  const split s = splitrows(text);
  CHECK(!s.bad);
  CHECK(s.rows.size() == recs.size() + 1);
  const std::vector<std::string_view> names = columns(k);
  CHECK(std::equal(s.rows[0].begin(), s.rows[0].end(), names.begin(), names.end()));
  for (std::size_t i = 0; i < recs.size(); ++i) {
    const std::vector<std::string>& row = s.rows[i + 1];
    CHECK(row.size() == recs[i].size());
    for (std::size_t c = 0; c < row.size(); ++c) CHECK(row[c] == recs[i][c].text);
  }
}

void checkjson(const kind& k, std::string_view bytes, const std::vector<std::vector<cell>>& recs) {
  const std::string from = "fuzz/VARNOOK." + std::string(k.tag);
  const auto doc = strict::json(json(k, bytes, from));
  CHECK(doc && doc->k == strict::value::object);
  const strict::value *file = doc->get("file"), *tag = doc->get("kind"),
                      *size = doc->get("recordsize"), *all = doc->get("records");
  CHECK(file && file->k == strict::value::string && file->text == from);
  CHECK(tag && tag->k == strict::value::string && tag->text == k.tag);
  CHECK(size && size->k == strict::value::number &&
        size->text == std::to_string(k.compilepass.size));
  CHECK(all && all->k == strict::value::array && all->items.size() == recs.size());
  for (std::size_t i = 0; i < recs.size(); ++i) {
    const strict::value& r = all->items[i];
    CHECK(r.k == strict::value::object && r.names.size() == recs[i].size());
    for (std::size_t c = 0; c < recs[i].size(); ++c) {
      const strict::value& v = r.items[c];
      CHECK(r.names[c] == recs[i][c].name);
      CHECK(v.k == (recs[i][c].number ? strict::value::number : strict::value::string));
      CHECK(v.text == recs[i][c].text);
    }
  }
}

void checkctl(const kind& k, std::string_view bytes, const std::string& sheet, std::size_t step) {
  const textrecovered r = recover(k, bytes, "fuzz");
  if (r.no) {
    CHECK(r.text.empty());
    CHECK(r.no->record >= 1 && r.no->record <= bytes.size() / k.compilepass.size + 1);
    CHECK(r.no->field.empty() || r.no->field == "itemnr" ||
          std::find(k.names.begin(), k.names.end(), r.no->field) != k.names.end());
    // Each field is checked on its own before the whole is compiled: a file refused only by
    // that last test holds a field that the checks let through.
    CHECK(r.no->why.find("would not compile back") == std::string::npos);
    return;
  }
  for (std::size_t s : {stepsource::npos, step}) {
    const compiledmem c = compilemem(k.compilepass, r.text, stepsource::npos, s);
    CHECK(c.r.st == status::ok && c.records == bytes);
  }
  for (const kind* type : {static_cast<const kind*>(nullptr), &k}) {
    const sheetrecovered u = recoversheet(sheet, sheetopts{type}, "fuzz.csv");
    CHECK(u.no.empty());
    CHECK(compilemem(k.compilepass, u.text).records == bytes);
  }
}

// The diff of the whole records against themselves is no change; against themselves in reverse,
// every item is paired wherever it stands: none removed or added, the items that moved counted as
// renumbered, and itemnr alone told as changed.
void checkdiff(const kind& k, std::string_view bytes) {
  const std::size_t size = k.compilepass.size, n = bytes.size() / size;
  const std::string whole(bytes.substr(0, n * size));
  std::string reversed;
  for (std::size_t i = n; i-- > 0;) reversed += whole.substr(i * size, size);
  memrecords a(whole, "old"), same(whole, "same"), back(reversed, "new");
  side x, y, z;
  CHECK(x.open(a, k, false).empty() && y.open(same, k, false).empty() &&
        z.open(back, k, false).empty());
  stringsink out;
  const diffed d = diff(x, y, diffform::text, out);
  CHECK(d.status == 0 && d.t.same == n && out.text.starts_with("no change: "));
  stringsink rev;
  const diffed r = diff(x, z, diffform::json, rev);
  CHECK(r.status == (r.t.changed + r.t.renumbered ? 1 : 0));
  CHECK(r.t.removed == 0 && r.t.added == 0 && r.t.same + r.t.changed == n);
  CHECK(strict::json(rev.text));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  // Reads of control files of a few bytes, and of compiled files of any length up to a few
  // records, seldom on record bounds: told by the size, as the last bytes of compiled files are
  // mostly NULs.
  const std::size_t step = 1 + size % 13, chunk = 1 + size * 7919 % 521;
  const std::size_t failat = size ? data[0] * (size + 1) / 256 : 0;
  for (const kind& k : kinds) {
    const std::vector<std::vector<cell>> recs = records(k, bytes);
    const std::string sheet = csv(k, bytes);
    checktable(k, bytes, recs.size());
    checkcsv(k, sheet, recs);
    checkjson(k, bytes, recs);
    checkctl(k, bytes, sheet, step);
    checkstreamed(k, bytes, chunk, failat);
    checkdiff(k, bytes);
  }
  return 0;
}

}  // namespace varnook
