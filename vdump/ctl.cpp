#include "vdump/ctl.h"

#include <algorithm>
#include <memory>
#include <utility>
#include <vector>

#include "common/fields.h"
#include "common/memcompile.h"
#include "common/report.h"
#include "common/walk.h"
#include "core/reader.h"

namespace varnook {

// The working record starts as zero bytes and a text copy only ever stores NULs behind its
// text, the last byte of the field included; so a compiled text is always its characters
// followed by NULs up to the end of its field, whatever the records before it held. Each
// record is written with every line whose field the pass does not clear between records, so
// nothing is carried over from the record before and each record stands on its own.

namespace {

// Text on standard output: the platform gives each line its own line end.
constexpr std::string_view eol = "\n";

// Why text field f of the record at rec cannot be given by a data line; empty if it can.
std::string untextable(const unsigned char* rec, field f) {
  const unsigned char *at = rec + f.off, *end = at + f.width;
  const unsigned char* nul = at + fieldtext(rec, f).size();
  if (nul == end) return "its last byte is not a NUL";
  if (std::any_of(nul, end, [](unsigned char c) { return c != 0; }))
    return "it has bytes after the NUL that ends its text";
  if (nul == at) return {};
  switch (*at) {
    case '&':
      return "its text starts with \"&\", which would close the record";
    case '*':
      return "its text starts with \"*\", which would make a comment line";
    case ';':
      return "its text starts with \";\", which would make a comment line";
  }
  for (const unsigned char* p = at; p < nul; ++p) {
    if (*p == '\n') return "its text holds a line feed, which would end the line";
    if (*p == '\r') return "its text holds a carriage return, which is dropped on reading";
    if (*p == 26) return "its text holds a Ctrl-Z, which would end the control file";
  }
  return {};
}

bool empty(const unsigned char* rec, const target& s) {
  return s.how == conv::text &&
         std::all_of(rec + s.f.off, rec + s.f.off + s.f.width, [](unsigned char c) { return !c; });
}

// A header line of printable ASCII only, so that no name can end or break it.
std::string comment(std::string_view text) {
  std::string line = "; ";
  for (char c : text) line += c >= ' ' && c <= '~' ? c : '?';
  return line += eol;
}

// The name of the field of k that holds byte off of a record.
std::string fieldat(const kind& k, std::size_t off) {
  for (std::size_t i = 0; i < k.compilepass.targets.size(); ++i) {
    field f = k.compilepass.targets[i].f;
    if (off >= f.off && off < f.off + f.width) return std::string(k.names[i]);
  }
  return "itemnr";
}

// Why the record at rec, number nr, has no lines that give it; nothing if it has.
std::optional<refusal> unrecoverable(const kind& k, std::uint64_t nr, const unsigned char* rec) {
  if (k.itemnr && itemnr(k, rec) != static_cast<std::int16_t>(nr))
    return refusal{nr, "itemnr",
                   "it is " + std::to_string(itemnr(k, rec)) + ", not " +
                       std::to_string(static_cast<std::int16_t>(nr)) +
                       ": records are numbered from 1 in file order"};
  for (std::size_t j = 0; j < k.compilepass.targets.size(); ++j)
    if (std::string why = unwritable(rec, k.compilepass.targets[j]); !why.empty())
      return refusal{nr, std::string(k.names[j]), why};
  return std::nullopt;
}

// The lines of the record at rec, its terminator line included.
void linesof(const kind& k, const unsigned char* rec, std::string& text) {
  const auto& targets = k.compilepass.targets;
  std::size_t lines = targets.size();
  while (lines > k.minlines && empty(rec, targets[lines - 1])) --lines;
  for (std::size_t j = 0; j < lines; ++j) (text += value(rec, targets[j])) += eol;
  (text += '&') += eol;
}

// The control file of a compiled file's records, made as it is read: its heading, then each
// record's lines.
class ctlsource final : public source {
 public:
  ctlsource(const kind& k, std::unique_ptr<source> in, std::string heading)
      : k_(k),
        in_(std::move(in)),
        records_(*in_, k.compilepass.size),
        pending_(std::move(heading)) {}
  std::ptrdiff_t read(char* buf, std::size_t n) override {
    while (at_ == pending_.size()) {
      const unsigned char* rec = records_.next();
      if (!rec) return records_.failed() ? -1 : 0;
      pending_.clear();
      at_ = 0;
      linesof(k_, rec, pending_);
    }
    n = std::min(n, pending_.size() - at_);
    pending_.copy(buf, n, at_);
    at_ += n;
    return static_cast<std::ptrdiff_t>(n);
  }

 private:
  const kind& k_;
  std::unique_ptr<source> in_;
  recordreader records_;
  std::string pending_;
  std::size_t at_ = 0;
};

// Compares what is written with the records of a compiled file, read alongside: where the two
// first differ.
class comparer final : public sink {
 public:
  comparer(std::unique_ptr<source> in, std::size_t size)
      : in_(std::move(in)), records_(*in_, size), size_(size) {}
  bool write(const unsigned char* p, std::size_t n) override {
    for (std::size_t i = 0; i < n && !differs; i += size_, ++nr) {
      const unsigned char* rec = records_.next();
      if (!rec || !std::equal(p + i, p + i + size_, rec)) {
        differs = true;
        off =
            rec ? static_cast<std::size_t>(std::mismatch(p + i, p + i + size_, rec).first - (p + i))
                : size_;
      }
    }
    return true;
  }
  // True when every record was written, and no other.
  bool whole() { return !differs && !records_.next(); }
  bool differs = false;
  std::uint64_t nr = 1;  // the record written next, or the one that differs
  std::size_t off = 0;   // where it differs; the record's size when it is missing

 private:
  std::unique_ptr<source> in_;
  recordreader records_;
  std::size_t size_;
};

}  // namespace

std::optional<refusal> differs(const kind& k, recordbytes& bytes, std::string_view heading) {
  std::unique_ptr<source> a = bytes.open(), b = bytes.open();
  if (!a || !b) return refusal{1, "", "it cannot be read again"};
  ctlsource in(k, std::move(a), std::string(heading));
  comparer out(std::move(b), k.compilepass.size);
  direct h(out);
  std::vector<unsigned char> rec(k.compilepass.size);
  result r = compile(in, h, k.compilepass, rec.data(), defaultworkspace());
  if (r.st == status::ok && out.whole()) return std::nullopt;
  return refusal{out.nr, out.off < k.compilepass.size ? fieldat(k, out.off) : "",
                 "the control file would not compile back to it"};
}

std::string unwritable(const unsigned char* rec, const target& s) {
  if (s.how == conv::text) return untextable(rec, s.f);
  if (s.how == conv::real && oddnan(decodefixed32(rec + s.f.off)))
    return "it is a NaN of the bits " + realtext(decodefixed32(rec + s.f.off)).substr(4, 10) +
           ", and only the quiet NaN can be written (+NAN, -NAN)";
  return {};
}

std::string heading(const kind& k, std::string_view from, std::uint64_t n) {
  return comment(std::string(k.compilepass.ctl) + ", recovered by vdump from " + std::string(from) +
                 ": " + count(n, "record") + ".") +
         comment("Each record: " + std::string(k.shape) + "; \"&\" closes it.");
}

std::optional<refusal> recordlines(const kind& k, const unsigned char* rec, std::uint64_t nr,
                                   std::string& text) {
  std::optional<refusal> no = unrecoverable(k, nr, rec);
  if (!no) linesof(k, rec, text);
  return no;
}

recovered recover(const kind& k, recordbytes& bytes, const emit& out) {
  const std::size_t size = k.compilepass.size;
  std::optional<refusal> no;
  walked w = eachrecord(k, bytes, [&](std::uint64_t nr, const unsigned char* rec) {
    if (!no) no = unrecoverable(k, nr, rec);
  });
  if (w.failed || w.toolarge) return {{}, std::nullopt, w};
  if (!no && w.partial)
    no = refusal{w.count + 1, "",
                 "it is cut short: the file's " + count(w.count * size + w.partial, "byte") +
                     " are not a whole number of " + std::to_string(size) + "-byte records"};
  const std::string head = heading(k, bytes.name(), w.count);
  if (!no) no = differs(k, bytes, head);
  if (no) return {{}, no, w};
  out(head);
  std::string text;
  walked again = eachrecord(k, bytes, [&](std::uint64_t, const unsigned char* rec) {
    text.clear();
    linesof(k, rec, text);
    out(text);
  });
  return {{}, std::nullopt, again};
}

recovered recover(const kind& k, std::string_view bytes, std::string_view from) {
  memrecords m(bytes, from);
  std::string text;
  recovered r = recover(k, m, [&](std::string_view s) { text += s; });
  if (!r.no) r.text = std::move(text);
  return r;
}

}  // namespace varnook
