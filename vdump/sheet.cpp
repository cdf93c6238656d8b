#include "vdump/sheet.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <vector>

#include "common/cp437.h"
#include "common/report.h"
#include "common/shown.h"
#include "common/utf8.h"
#include "core/names.h"
#include "vdump/alias.h"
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

// Places a cell in the field of s in rec: returns why it cannot, or empty. sign is the
// decimal sign of text numbers; where it is still to be told, the first text number cell that
// holds a point or a comma tells it: the last of them in it. A point that only a decimal point
// can be, in a sheet whose separator told decimal commas, is read as one, and pointed says so.
std::string place(unsigned char* rec, const target& s, std::string_view name, const sheetcell& c,
                  decimals& sign, bool bysep, bool& pointed) {
  unsigned char* to = rec + s.f.off;
  const std::string_view cell = c.text;
  if (c.what == holds::refused) return c.text;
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
  bool comma = false;  // a number cell's value is written with a decimal point
  if (c.what != holds::number) {
    if (sign == decimals::told)
      if (const std::size_t at = trimmed(cell).find_last_of(".,"); at != std::string_view::npos)
        sign = trimmed(cell)[at] == ',' ? decimals::comma : decimals::point;
    comma = sign == decimals::comma;
    if (comma && bysep && s.how == conv::real && onlypoint(cell)) comma = false, pointed = true;
  }
  if (s.how == conv::integer) {
    std::int16_t v = 0;
    std::string why = readint(cell, name, comma, v);
    if (why.empty()) encodefixed16(to, static_cast<std::uint16_t>(v));
    return why;
  }
  std::uint32_t bits = 0;
  std::string why =
      c.what == holds::number ? readcellreal(cell, bits) : readreal(cell, comma, bits);
  if (why.empty()) encodefixed32(to, bits);
  return why;
}

// The kind whose fields the columns of head name: the first that a column names exactly, else
// the one whose names most columns come near; null when no column comes near any.
const kind* kindof(const std::vector<sheetcell>& head) {
  for (const sheetcell& name : head)
    for (const kind& k : kinds)
      if (fieldnamed(k, trimmed(name.text)) < k.names.size() ||
          (k.itemnr && samename(trimmed(name.text), "itemnr")))
        return &k;
  const kind* best = nullptr;
  std::size_t most = 0;
  for (const kind& k : kinds) {
    const std::vector<std::string_view> names = columns(k);
    const auto n =
        static_cast<std::size_t>(std::count_if(head.begin(), head.end(), [&](const sheetcell& h) {
          return !closest(trimmed(h.text), names).empty();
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

// Lays out the columns of head for kind k in h: adds to faults why it cannot, column by column.
void lay(const std::vector<sheetcell>& head, const kind& k, headed& h,
         std::vector<cellat>& faults) {
  const std::span<const std::string_view> names = k.names;
  std::vector<std::string_view> all = columns(k);  // the names a slip may have meant
  for (const alias& a : aliases)
    if (a.kindtag == k.tag) all.push_back(a.word);
  std::vector<std::size_t> colof(names.size(), none);
  h.slotof.assign(head.size(), none);
  constexpr std::string_view twice = "a column naming the same field comes before it";
  for (std::size_t c = 0; c < head.size(); ++c) {
    const std::string_view name = trimmed(head[c].text);
    if (name.empty()) continue;
    if (k.itemnr && samename(name, "itemnr")) {
      if (h.itemnr != none) faults.push_back(at(1, c + 1, head[c].text, std::string(twice)));
      h.itemnr = c;
      continue;
    }
    const std::size_t j = fieldnamed(k, name);
    if (j == names.size()) {
      std::string why = "it names no field of " + std::string(k.compilepass.out);
      if (std::string_view near = closest(name, all); !near.empty())
        ((why += " (did you mean ") += near) += "?)";
      faults.push_back(at(1, c + 1, head[c].text, why));
    } else if (colof[j] != none) {
      faults.push_back(at(1, c + 1, head[c].text, std::string(twice)));
    } else {
      colof[j] = c;
      h.slotof[c] = j;
    }
  }
  // Fields the pass clears between records may be left out; the rest may not.
  for (std::size_t j = 0; j < k.minlines; ++j)
    if (colof[j] == none)
      faults.push_back(at(1, 0, "", "it has no " + std::string(names[j]) + " column"));
}

// Why row r does not fit the header row head, if it does not: it lacks a cell of a named
// column, or holds something under a column with no name.
std::optional<cellat> misfit(const std::vector<sheetcell>& row, const std::vector<sheetcell>& head,
                             std::uint64_t r) {
  for (std::size_t c = 0; c < std::max(row.size(), head.size()); ++c) {
    const bool named = c < head.size() && !trimmed(head[c].text).empty();
    if (c >= row.size() && named)
      return at(r, 0, "",
                "it has " + std::to_string(row.size()) + " cells, and the header row " +
                    std::to_string(head.size()));
    if (c < row.size() && !named && !row[c].text.empty())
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

sheetrun recoversheet(rowsource& in, const sheetopts& o, std::string_view from, textsink* out,
                      std::uint64_t count) {
  sheetrun run;
  auto fault = [&](cellat a) {
    if (run.no.size() < shownfaults) run.no.push_back(std::move(a));
    ++run.faults;
  };
  auto refuse = [&](cellat a) {
    fault(std::move(a));
    return run;
  };
  std::vector<sheetcell> head, row;
  cellat bad;
  rows::got got = in.next(head, bad);
  if (got == rows::bad) return refuse(bad);
  auto empty = [](const std::vector<sheetcell>& r) {
    return std::all_of(r.begin(), r.end(), [](const sheetcell& c) { return c.text.empty(); });
  };
  // A header row of nothing is no sheet if nothing follows.
  if (got == rows::end || empty(head)) {
    while ((got = in.next(row, bad)) == rows::row && empty(row)) {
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
  decimals sign = o.sign == decimals::told ? in.sign() : o.sign;
  const bool bysep = o.sign == decimals::told && sign == decimals::comma;
  const std::span<const std::string_view> names = k->names;
  headed h;
  std::vector<cellat> headfaults;
  lay(head, *k, h, headfaults);
  if (!headfaults.empty()) {
    for (cellat& a : headfaults) fault(std::move(a));
    return run;
  }
  if (out && !out->put(heading(*k, from, count))) return run.writeerr = true, run;
  prover proof(*k);
  std::vector<unsigned char> rec(k->compilepass.size);
  std::string lines;
  std::uint64_t r = 1, blankfrom = 0;  // the row read, and the first of the empty rows before it
  in.tell(run.notes);
  bool numbered = true;    // each itemnr so far is its row's place
  bool pointtold = false;  // a point has been read as the decimal sign, and said so
  while ((got = in.next(row, bad)) == rows::row) {
    ++r;
    in.tell(run.notes);
    if (empty(row)) {
      if (!blankfrom) blankfrom = r;
      continue;
    }
    if (blankfrom)
      fault(at(blankfrom, 0, "", "it is empty, as only rows after the last record may be"));
    blankfrom = 0;
    const std::uint64_t nr = ++run.records;
    if (auto no = misfit(row, head, r)) {
      fault(*no);
      continue;
    }
    std::fill(rec.begin(), rec.end(), 0);
    bool whole = true;
    for (std::size_t c = 0; c < head.size(); ++c) {
      if (h.slotof[c] == none) continue;
      bool pointed = false;
      if (std::string why = place(rec.data(), k->compilepass.targets[h.slotof[c]],
                                  names[h.slotof[c]], row[c], sign, bysep, pointed);
          !why.empty()) {
        fault(at(r, c + 1, head[c].text, why));
        whole = false;
      } else if (pointed && !pointtold) {
        pointtold = true;
        run.notes.push_back(
            where(at(r, c + 1, head[c].text, "")) + shown(trimmed(row[c].text)) +
            " is read with a decimal point, as the sheet's semicolons tell decimal commas but no "
            "thousands separator has fewer than three digits after it");
      }
    }
    if (!whole) continue;
    if (h.itemnr != none && numbered) {
      const std::string_view given = trimmed(row[h.itemnr].text);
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
    if (auto no = recordlines(*k, rec.data(), nr, lines)) {
      fault(at(r, 0, "", no->field + ": " + no->why));
      continue;
    }
    if (run.faults) continue;  // nothing to prove or write: the sheet is refused
    if (auto no = out ? std::nullopt : proof.add(rec))  // a run with out follows one that proved
      return refuse(at(no->record + 1, 0, "", no->field + ": " + no->why));
    if (out && !out->put(lines)) return run.writeerr = true, run;
  }
  in.tell(run.notes);
  if (got == rows::bad) return refuse(bad);
  if (run.faults) return run;
  if (auto no = out ? std::nullopt : proof.prove())
    return refuse(at(no->record + 1, 0, "", no->field + ": " + no->why));
  return run;
}

namespace {

// The rows of a CSV sheet: its text as UTF-8 in whichever form it was saved, its cells split at
// the separator its header row shows.
class csvrows final : public rowsource {
 public:
  explicit csvrows(source& in) : text_(in), rows_(text_) {}
  rows::got next(std::vector<sheetcell>& cells, cellat& why) override {
    const rows::got got = rows_.next(raw_, why);
    if (got == rows::bad && !text_.fault().empty()) why.why = text_.fault();
    cells.resize(raw_.size());
    for (std::size_t c = 0; c < raw_.size(); ++c) cells[c] = {std::move(raw_[c]), holds::csv};
    return got;
  }
  // Spreadsheet programs save sheets with semicolons where numbers have decimal commas, and
  // with commas where they have decimal points; with tabs, in either case.
  decimals sign() const override {
    if (rows_.sep() == '\t') return decimals::told;
    return rows_.sep() == ';' ? decimals::comma : decimals::point;
  }
  void tell(std::vector<std::string>& notes) override {
    if (told_ || text_.is() != sheettext::form::win1252) return;
    told_ = true;
    char hex[8];
    std::snprintf(hex, sizeof hex, "0x%02X", text_.odd());
    notes.push_back("it is not UTF-8 (its byte " + std::string(hex) +
                    " starts no UTF-8 character): read as Windows-1252, in which Excel saves "
                    "\"CSV\" on Windows");
  }

 private:
  sheettext text_;
  rows rows_;
  std::vector<std::string> raw_;
  bool told_ = false;  // of the form of the text, if not UTF-8
};

}  // namespace

sheetrun recoversheet(source& in, const sheetopts& o, std::string_view from, textsink* out,
                      std::uint64_t count) {
  csvrows sheet(in);
  return recoversheet(sheet, o, from, out, count);
}

std::string columnname(std::size_t c) {
  std::string name;
  for (; c > 0; c = (c - 1) / 26) name.insert(name.begin(), static_cast<char>('A' + (c - 1) % 26));
  return name;
}

std::string where(const cellat& a) {
  if (!a.row) return "";
  const std::string row = std::to_string(a.row);
  if (!a.column) return "row " + row + ": ";
  std::string w =
      columnname(a.column) + row + " (row " + row + ", column " + std::to_string(a.column);
  if (!a.name.empty()) w += ", " + a.name;
  return w + "): ";
}

std::vector<std::string> faultlines(const sheetrun& run) {
  constexpr std::string_view none = "; no control file written";
  if (run.faults == 1) return {where(run.no[0]) + run.no[0].why + std::string(none)};
  std::vector<std::string> lines;
  for (const cellat& a : run.no) lines.push_back(where(a) + a.why);
  std::string sum = count(run.faults, "fault");
  if (run.faults > run.no.size()) sum += ", the first " + std::to_string(run.no.size()) + " shown";
  if (run.faults) lines.push_back(sum + std::string(none));
  return lines;
}

}  // namespace varnook
