#include "vdump/sheet.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "common/cp437.h"
#include "common/shown.h"
#include "common/utf8.h"
#include "core/names.h"
#include "vdump/cells.h"
#include "vdump/ctl.h"
#include "vdump/near.h"
#include "vdump/number.h"
#include "vdump/sheettext.h"

namespace varnook {

namespace {

constexpr std::size_t none = static_cast<std::size_t>(-1);

cellat at(std::uint64_t row, std::size_t column, std::string_view name, std::string why) {
  return {row, column, shown(name), std::move(why)};
}

bool blank(const std::vector<std::string>& row) {
  return std::all_of(row.begin(), row.end(), [](const std::string& c) { return c.empty(); });
}

// Why no byte of code page 437 gives the character at text[at].
std::string nochar(std::string_view text, std::size_t at) {
  std::size_t next = at;
  const long cp = decode(text, next);
  char hex[24];
  if (cp < 0) {
    std::snprintf(hex, sizeof hex, "0x%02X", static_cast<unsigned char>(text[at]));
    return "it holds the byte " + std::string(hex) + ", which is not UTF-8";
  }
  if (cp == 0) return "it holds a NUL, which would end its text";
  std::snprintf(hex, sizeof hex, "U+%04lX", cp);
  return "it holds " + shown(text.substr(at, next - at)) + " (" + hex +
         "), which code page 437 has no character for";
}

// Places a cell in the field of s in rec: returns why it cannot, or empty.
// A number's decimal sign, where sign is still to be told, is told by the first number cell that
// holds a point or a comma: the last of them in it.
std::string place(unsigned char* rec, const target& s, std::string_view name, std::string_view cell,
                  decimals& sign) {
  unsigned char* to = rec + s.f.off;
  if (s.how == conv::text) {
    std::string bytes;
    if (std::size_t bad = cp437(cell, bytes); bad != std::string_view::npos)
      return nochar(cell, bad);
    if (bytes.size() >= s.f.width)
      return "it is " + std::to_string(bytes.size()) + " characters long, and " +
             std::string(name) + " holds at most " + std::to_string(s.f.width - 1);
    std::copy(bytes.begin(), bytes.end(), to);
    return unwritable(rec, s);
  }
  if (sign == decimals::told)
    if (const std::size_t at = trimmed(cell).find_last_of(".,"); at != std::string_view::npos)
      sign = trimmed(cell)[at] == ',' ? decimals::comma : decimals::point;
  const bool comma = sign == decimals::comma;
  if (s.how == conv::integer) {
    std::int16_t v = 0;
    std::string why = readint(cell, name, comma, v);
    if (why.empty()) encodefixed16(to, static_cast<std::uint16_t>(v));
    return why;
  }
  std::uint32_t bits = 0;
  std::string why = readreal(cell, comma, bits);
  if (why.empty()) encodefixed32(to, bits);
  return why;
}

// The kind whose fields the columns of head name: the first that a column names exactly, else
// the one whose names most columns come near; null when no column comes near any.
const kind* kindof(const std::vector<std::string>& head) {
  for (const std::string& name : head)
    for (const kind& k : kinds)
      for (std::string_view c : columns(k))
        if (samename(trimmed(name), c)) return &k;
  const kind* best = nullptr;
  std::size_t most = 0;
  for (const kind& k : kinds) {
    const std::vector<std::string_view> names = columns(k);
    const auto n =
        static_cast<std::size_t>(std::count_if(head.begin(), head.end(), [&](const std::string& h) {
          return !closest(trimmed(h), names).empty();
        }));
    if (n > most) most = n, best = &k;
  }
  return best;
}

// How the columns of a header row fill a record: the field of each column (none for itemnr,
// as the compiler numbers the records itself, and for a column with no name, which may hold
// no data), and the column of itemnr.
struct headed {
  std::vector<std::size_t> slotof;
  std::size_t itemnr = none;
};

// Lays out the columns of head for kind k in h: why it cannot, if it cannot.
std::optional<cellat> lay(const std::vector<std::string>& head, const kind& k, headed& h) {
  const std::span<const std::string_view> names = k.names;
  const std::vector<std::string_view> all = columns(k);
  std::vector<std::size_t> colof(names.size(), none);
  h.slotof.assign(head.size(), none);
  constexpr std::string_view twice = "a column of the same name comes before it";
  for (std::size_t c = 0; c < head.size(); ++c) {
    const std::string_view name = trimmed(head[c]);
    if (name.empty()) continue;
    if (k.itemnr && samename(name, "itemnr")) {
      if (h.itemnr != none) return at(1, c + 1, head[c], std::string(twice));
      h.itemnr = c;
      continue;
    }
    std::size_t j = 0;
    while (j < names.size() && !samename(name, names[j])) ++j;
    if (j == names.size()) {
      std::string why = "it names no field of " + std::string(k.compilepass.out);
      if (std::string_view near = closest(name, all); !near.empty())
        ((why += " (did you mean ") += near) += "?)";
      return at(1, c + 1, head[c], why);
    }
    if (colof[j] != none) return at(1, c + 1, head[c], std::string(twice));
    colof[j] = c;
    h.slotof[c] = j;
  }
  // Fields the pass clears between records may be left out; the rest may not.
  for (std::size_t j = 0; j < k.minlines; ++j)
    if (colof[j] == none) return at(1, 0, "", "it has no " + std::string(names[j]) + " column");
  return std::nullopt;
}

// Why row r does not fit the header row head, if it does not: it lacks a cell of a named
// column, or holds something under a column with no name.
std::optional<cellat> misfit(const std::vector<std::string>& row,
                             const std::vector<std::string>& head, std::uint64_t r) {
  for (std::size_t c = 0; c < std::max(row.size(), head.size()); ++c) {
    const bool named = c < head.size() && !trimmed(head[c]).empty();
    if (c >= row.size() && named)
      return at(r, 0, "",
                "it has " + std::to_string(row.size()) + " cells, and the header row " +
                    std::to_string(head.size()));
    if (c < row.size() && !named && !row[c].empty())
      return at(r, c + 1, "", "it holds data, but its column has no name in the header row");
  }
  return std::nullopt;
}

// The records of a sheet proved a batch at a time: the control-file lines of each batch,
// compiled from a fresh working record, must give its records. Each record's lines set every
// field that the pass does not clear between records, so a batch compiles as it would in the
// middle of the whole file; only the item numbers start again from 1, and the batch's records
// are kept numbered so.
class prover {
 public:
  explicit prover(const kind& k) : k_(k) {}
  // Adds a record: the refusal of the batch it closes, if it closes one.
  std::optional<refusal> add(std::vector<unsigned char>& rec) {
    if (k_.itemnr) encodefixed16(rec.data() + k_.itemnr->off, static_cast<std::uint16_t>(n_ + 1));
    bytes_.append(reinterpret_cast<const char*>(rec.data()), rec.size());
    return ++n_ == batch ? prove() : std::nullopt;
  }
  // Proves the records added since the last batch closed.
  std::optional<refusal> prove() {
    memrecords m(bytes_, "");
    std::optional<refusal> no = differs(k_, m, "");
    if (no) no->record += base_;
    base_ += n_, n_ = 0;
    bytes_.clear();
    return no;
  }

 private:
  static constexpr std::uint64_t batch = 256;
  const kind& k_;
  std::string bytes_;
  std::uint64_t n_ = 0, base_ = 0;  // records in the batch, and before it
};

}  // namespace

sheetrun recoversheet(source& in, const sheetopts& o, std::string_view from, textsink* out,
                      std::uint64_t count) {
  sheetrun run;
  auto refuse = [&](cellat a) {
    run.no = std::move(a);
    return run;
  };
  sheettext text(in);
  rows sheet(text);
  std::vector<std::string> head, row;
  cellat bad;
  rows::got got = sheet.next(head, bad);
  if (got == rows::bad) return refuse(bad);
  // A header row of nothing is no sheet if nothing follows.
  if (got == rows::end || blank(head)) {
    while ((got = sheet.next(row, bad)) == rows::row && blank(row)) {
    }
    if (got == rows::bad) return refuse(bad);
    if (got == rows::end) return refuse(at(0, 0, "", "it has no header row"));
    return refuse(at(1, 0, "", "the header row is empty: the first row names the columns"));
  }
  const kind* k = o.type ? o.type : kindof(head);
  if (!k)
    return refuse(at(1, 0, "",
                     "no column names a field of a catalog, payment or shipper file: use --type "
                     "cat|pay|shp"));
  // Spreadsheet programs save sheets with semicolons where numbers have decimal commas, and with
  // commas where they have decimal points; with tabs, in either case.
  decimals sign = o.sign;
  if (sign == decimals::told && sheet.sep() != '\t')
    sign = sheet.sep() == ';' ? decimals::comma : decimals::point;
  const std::span<const std::string_view> names = k->names;
  headed h;
  if (auto no = lay(head, *k, h)) return refuse(*no);
  if (out && !out->put(heading(*k, from, count))) return run.writeerr = true, run;
  prover proof(*k);
  std::vector<unsigned char> rec(k->compilepass.size);
  std::string lines;
  std::uint64_t r = 1, blankfrom = 0;  // the row read, and the first of the empty rows before it
  bool told = false;                   // of the form of the text, if not UTF-8
  auto tell = [&] {
    if (told || text.is() != sheettext::cp1252) return;
    told = true;
    char hex[8];
    std::snprintf(hex, sizeof hex, "0x%02X", text.odd());
    run.notes.push_back("it is not UTF-8 (its byte " + std::string(hex) +
                        " starts no UTF-8 character): read as Windows-1252, in which Excel "
                        "saves \"CSV\" on Windows");
  };
  tell();
  bool numbered = true;  // each itemnr so far is its row's place
  while ((got = sheet.next(row, bad)) == rows::row) {
    ++r;
    tell();
    if (blank(row)) {
      if (!blankfrom) blankfrom = r;
      continue;
    }
    if (blankfrom)
      return refuse(at(blankfrom, 0, "", "it is empty, as only rows after the last record may be"));
    if (auto no = misfit(row, head, r)) return refuse(*no);
    std::fill(rec.begin(), rec.end(), 0);
    for (std::size_t c = 0; c < head.size(); ++c) {
      if (h.slotof[c] == none) continue;
      if (std::string why = place(rec.data(), k->compilepass.targets[h.slotof[c]],
                                  names[h.slotof[c]], row[c], sign);
          !why.empty())
        return refuse(at(r, c + 1, head[c], why));
    }
    const std::uint64_t nr = ++run.records;
    if (h.itemnr != none && numbered) {
      const std::string_view given = trimmed(row[h.itemnr]);
      // Past 32767 the record holds the place in 16 bits, as the table shows it: either is true.
      const std::string place = std::to_string(nr),
                        held = std::to_string(static_cast<std::int16_t>(nr));
      if (!given.empty() && given != place && given != held) {
        numbered = false;
        run.notes.push_back("row " + std::to_string(r) + ": itemnr " + shown(given) +
                            " is not the item's place in the sheet: the shop numbers the items "
                            "by their order, so it becomes item " +
                            place + " (and the rows after it are numbered by their order too)");
      }
    }
    if (k->itemnr) encodefixed16(rec.data() + k->itemnr->off, static_cast<std::uint16_t>(nr));
    lines.clear();
    if (auto no = recordlines(*k, rec.data(), nr, lines))
      return refuse(at(r, 0, "", no->field + ": " + no->why));
    if (auto no = out ? std::nullopt : proof.add(rec))  // a run with out follows one that proved
      return refuse(at(no->record + 1, 0, "", no->field + ": " + no->why));
    if (out && !out->put(lines)) return run.writeerr = true, run;
  }
  tell();
  if (got == rows::bad) return refuse(bad);
  if (auto no = out ? std::nullopt : proof.prove())
    return refuse(at(no->record + 1, 0, "", no->field + ": " + no->why));
  return run;
}

}  // namespace varnook
