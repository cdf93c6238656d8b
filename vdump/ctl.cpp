#include "vdump/ctl.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <utility>
#include <vector>

#include "common/fields.h"
#include "common/memcompile.h"
#include "common/report.h"
#include "common/walk.h"
#include "core/reader.h"
#include "vdump/spool.h"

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
  static constexpr unsigned char zeros[256] = {};  // compared a block at a time
  for (const unsigned char* p = nul; p < end; p += sizeof zeros)
    if (std::memcmp(p, zeros,
                    std::min<std::size_t>(sizeof zeros, static_cast<std::size_t>(end - p))) != 0)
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
  // Eight bytes at a time, whether any is below 27 (the three below are): most texts hold none.
  const unsigned char* p = at;
  for (; nul - p >= 8; p += 8) {
    std::uint64_t w;
    std::memcpy(&w, p, 8);
    if (((w - 0x1B1B1B1B1B1B1B1Bull) & ~w & 0x8080808080808080ull) != 0) break;
  }
  for (; p < nul; ++p) {
    if (*p > 26) continue;
    if (*p == '\n') return "its text holds a line feed, which would end the line";
    if (*p == '\r') return "its text holds a carriage return, which is dropped on reading";
    if (*p == 26) return "its text holds a Ctrl-Z, which would end the control file";
  }
  return {};
}

// Whether the text field is empty, in a record that unrecoverable passed: its bytes after the
// NUL that ends its text are all NULs, so its first tells.
bool empty(const unsigned char* rec, const target& s) {
  return s.how == conv::text && rec[s.f.off] == 0;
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
  if (k.itemnr && itemnr(k, rec) != static_cast<std::int16_t>(nr)) {
    std::string want = std::to_string(static_cast<std::int16_t>(nr));
    if (nr > 32767) want += " (" + std::to_string(nr) + " in 16 bits)";
    return refusal{nr, "itemnr",
                   "it is " + std::to_string(itemnr(k, rec)) + ", not " + want +
                       ": records are numbered from 1 in file order"};
  }
  for (std::size_t j = 0; j < k.compilepass.targets.size(); ++j)
    if (std::string why = unwritable(rec, k.compilepass.targets[j]); !why.empty())
      return refusal{nr, std::string(k.names[j]), why};
  return std::nullopt;
}

// The lines of the record at rec, which unrecoverable passed, its terminator line included.
void linesof(const kind& k, const unsigned char* rec, std::string& text) {
  const auto& targets = k.compilepass.targets;
  std::size_t lines = targets.size();
  while (lines > k.minlines && empty(rec, targets[lines - 1])) --lines;
  for (std::size_t j = 0; j < lines; ++j) {
    putvalue(text, rec, targets[j]);
    text += eol;
  }
  (text += '&') += eol;
}

// The one reading of a compiled file for its control file: each record is checked, made into
// its lines, which go to the compiler and to out, and kept until the compiler gives back the
// record those lines compile to, which must be the same bytes.
class oneread final : public source, public sink {
 public:
  oneread(const kind& k, source& in, std::string heading, textsink& out)
      : k_(k), records_(in, k.compilepass.size), pending_(std::move(heading)), out_(out) {}

  // The text of the control file, for the compiler.
  std::ptrdiff_t read(char* buf, std::size_t n) override {
    if (at_ == pending_.size()) {
      if (writefailed || (!pending_.empty() && !out_.put(pending_))) return writefailed = true, 0;
      pending_.clear();
      at_ = 0;
      // The lines of as many records as the compiler asks bytes for, so that it reads blocks.
      while (pending_.size() < n && !no) {
        const unsigned char* rec = records_.next();
        if (!rec) break;
        if ((no = unrecoverable(k_, records_.count(), rec))) break;
        linesof(k_, rec, pending_);
        kept_.append(reinterpret_cast<const char*>(rec), k_.compilepass.size);
      }
      if (pending_.empty()) return records_.failed() && !no ? -1 : 0;
    }
    n = std::min(n, pending_.size() - at_);
    pending_.copy(buf, n, at_);
    at_ += n;
    return static_cast<std::ptrdiff_t>(n);
  }
  // The records the compiler makes of it, each held against the one kept.
  bool write(const unsigned char* p, std::size_t n) override {
    const std::size_t size = k_.compilepass.size;
    for (std::size_t i = 0; i < n; i += size, ++compared_) {
      if (mismatch) continue;
      if (kept_.size() - from_ < size) {  // a record more than the file has
        mismatch = refusal{compared_ + 1, "", "the control file would not compile back to it"};
        continue;
      }
      const auto* rec = reinterpret_cast<const unsigned char*>(kept_.data() + from_);
      if (!std::equal(p + i, p + i + size, rec)) {
        const std::size_t off =
            static_cast<std::size_t>(std::mismatch(p + i, p + i + size, rec).first - (p + i));
        mismatch = refusal{compared_ + 1, fieldat(k_, off),
                           "the control file would not compile back to it"};
      }
      from_ += size;
    }
    if (from_ > (1 << 16)) kept_.erase(0, std::exchange(from_, 0));
    return true;
  }
  // True when every record read was given back by the compiler, and no other.
  bool whole() const { return !mismatch && from_ == kept_.size(); }
  const recordreader& records() const { return records_; }
  // The first record the compiler did not give back, or a record of its own beyond them.
  std::uint64_t lacking() const { return compared_ + 1; }

  std::optional<refusal> no;        // the first record no lines give
  std::optional<refusal> mismatch;  // the first record the lines do not compile back to
  bool writefailed = false;         // out could not take the text

 private:
  const kind& k_;
  recordreader records_;
  std::string pending_;  // text not yet given to the compiler, and then to out
  std::size_t at_ = 0;
  textsink& out_;
  std::string kept_;  // the records read, from from_, whose compiled bytes have not come back
  std::size_t from_ = 0;
  std::uint64_t compared_ = 0;
};

// Text held until it is known to be wanted: in memory, and in a temporary file beyond.
class heldtext final : public textsink {
 public:
  bool put(std::string_view s) override {
    return held_.write(reinterpret_cast<const unsigned char*>(s.data()), s.size());
  }
  // Gives all that is held to out: false if it could not be read back or written.
  bool giveto(textsink& out) {
    std::unique_ptr<source> in = held_.open();
    if (!in) return false;
    std::vector<char> buf(1 << 16);
    for (std::ptrdiff_t got; (got = in->read(buf.data(), buf.size())) != 0;)
      if (got < 0 || !out.put(std::string_view(buf.data(), static_cast<std::size_t>(got))))
        return false;
    return true;
  }

 private:
  spool held_{1 << 16};  // in memory no more than the reading itself takes
};

}  // namespace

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

std::optional<refusal> differs(const kind& k, recordbytes& bytes, std::string_view heading) {
  struct : textsink {
    bool put(std::string_view) override { return true; }
  } nowhere;
  std::unique_ptr<source> in = bytes.open();
  if (!in) return refusal{1, "", "it cannot be read"};
  oneread r(k, *in, std::string(heading), nowhere);
  std::vector<unsigned char> rec(k.compilepass.size);
  direct h(r);
  const result made = compile(r, h, k.compilepass, rec.data(), defaultworkspace());
  if (r.no) return r.no;
  if (made.st == status::ok && r.whole() && !r.records().failed()) return std::nullopt;
  return r.mismatch ? r.mismatch
                    : refusal{r.lacking(), "", "the control file would not compile back to it"};
}

recovered recover(const kind& k, recordbytes& bytes, textsink& out, bool held) {
  const std::size_t size = k.compilepass.size;
  std::int64_t all = bytes.size();
  if (all < 0) {  // counted first, by a reading of its own
    walked w = eachrecord(k, bytes, [](std::uint64_t, const unsigned char*) { return true; });
    if (w.failed || w.toolarge) return {std::nullopt, w};
    all = static_cast<std::int64_t>(w.count * size + w.partial);
  }
  const std::uint64_t n = static_cast<std::uint64_t>(all) / size;
  std::unique_ptr<source> in = bytes.open();
  if (!in) return {std::nullopt, {0, 0, true, false, false}};
  heldtext hold;
  oneread r(k, *in, heading(k, bytes.name(), n), held ? static_cast<textsink&>(hold) : out);
  std::vector<unsigned char> rec(size);
  direct h(r);
  const result made = compile(r, h, k.compilepass, rec.data(), defaultworkspace());
  const recordreader& rd = r.records();
  walked w{rd.count(), rd.partial(), rd.failed(), rd.toolarge(), r.writefailed};
  if (r.no) return {r.no, w};
  if (w.failed || w.toolarge || w.writefailed) return {std::nullopt, w};
  if (w.partial)
    return {refusal{w.count + 1, "",
                    "it is cut short: the file's " + count(w.count * size + w.partial, "byte") +
                        " are not a whole number of " + std::to_string(size) + "-byte records"},
            w};
  if (w.count != n)
    return {refusal{std::min(w.count, n) + 1, "", "it changed while being read"}, w};
  if (made.st != status::ok || !r.whole())
    return {r.mismatch ? r.mismatch
                       : refusal{r.lacking(), "", "the control file would not compile back to it"},
            w};
  if (held && !hold.giveto(out)) w.writefailed = true;
  return {std::nullopt, w};
}

}  // namespace varnook
