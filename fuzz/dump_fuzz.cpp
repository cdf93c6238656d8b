// Reads any bytes as each kind of compiled file, as vdump shows them, and checks each form
// against the records themselves: the table has a line for each record below its heading, in
// UTF-8; the CSV splits back into a row for each record with the very cells of it; the JSON is
// strict JSON with an element for each record; a control file recovered compiles back to the
// same bytes, whole and a few bytes a read, and so does the one made from the file's CSV.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "common/kinds.h"
#include "common/memcompile.h"
#include "common/walk.h"
#include "fuzz/check.h"
#include "tests/support/strictjson.h"
#include "vdump/cells.h"
#include "vdump/csv.h"
#include "vdump/ctl.h"
#include "vdump/json.h"
#include "vdump/sheet.h"
#include "vdump/table.h"

namespace varnook {

namespace {

// The cells of each whole record in bytes.
std::vector<std::vector<cell>> records(const kind& k, std::string_view bytes) {
  std::vector<std::vector<cell>> got;
  eachrecord(k, bytes,
             [&](std::size_t, const unsigned char* rec) { got.push_back(cells(k, rec)); });
  return got;
}

void checktable(const kind& k, std::string_view bytes, std::size_t n) {
  const std::string t = table(k, bytes);
  CHECK(strict::utf8(t));
  CHECK(!t.empty() && t.back() == '\n');
  CHECK(static_cast<std::size_t>(std::count(t.begin(), t.end(), '\n')) == n + 1);
}

void checkcsv(const kind& k, const std::string& text, const std::vector<std::vector<cell>>& recs) {
  const sheet s = readcsv(text);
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
  CHECK(size && size->k == strict::value::number && size->text == std::to_string(k.p.size));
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
  const recovered r = recover(k, bytes, "fuzz");
  if (r.no) {
    CHECK(r.text.empty());
    CHECK(r.no->record >= 1 && r.no->record <= bytes.size() / k.p.size + 1);
    CHECK(r.no->field.empty() || r.no->field == "itemnr" ||
          std::find(k.names.begin(), k.names.end(), r.no->field) != k.names.end());
    // Each field is checked on its own before the whole is compiled: a file refused only by
    // that last test holds a field that the checks let through.
    CHECK(r.no->why.find("would not compile back") == std::string::npos);
    return;
  }
  for (std::size_t s : {memsource::npos, step}) {
    const compiledmem c = compilemem(k.p, r.text, memsource::npos, s);
    CHECK(c.r.st == status::ok && c.records == bytes);
  }
  for (const kind* type : {static_cast<const kind*>(nullptr), &k}) {
    const unsheeted u = unsheet(sheet, type, "fuzz.csv");
    CHECK(!u.no);
    CHECK(compilemem(k.p, u.text).records == bytes);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const std::size_t step = size ? 1 + data[size - 1] % 13 : 1;
  for (const kind& k : kinds) {
    const std::vector<std::vector<cell>> recs = records(k, bytes);
    const std::string sheet = csv(k, bytes);
    checktable(k, bytes, recs.size());
    checkcsv(k, sheet, recs);
    checkjson(k, bytes, recs);
    checkctl(k, bytes, sheet, step);
  }
  return 0;
}

}  // namespace varnook
