#include "vdump/ctl.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <memory>
#include <utility>
#include <vector>

#include "common/fields.h"
#include "common/memcompile.h"
#include "common/realchars.h"
#include "common/report.h"
#include "common/walk.h"
#include "core/bitcast.h"
#include "core/reader.h"
#include "core/realbits.h"
#include "vdump/spool.h"

namespace varnook {

// The working record starts as zero bytes and a text copy only ever stores NULs behind its
// text, the last byte of the field included; so a compiled text is always its characters
// followed by NULs up to the end of its field, whatever the records before it held. Each
// record is written with every line whose field the pass does not clear between records, so
// nothing is carried over from the record before and each record stands on its own.

namespace {

// Text on standard output: the platform gives each line its own line end.
constexpr char eol = '\n';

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

// The eight bytes at p, the first lowest, whatever the machine's byte order: one load where the
// first byte is the lowest already.
std::uint64_t word(const unsigned char* p) {
  std::uint64_t w = 0;
  if constexpr (std::endian::native == std::endian::little) {
    std::memcpy(&w, p, 8);
  } else {
    for (int i = 7; i >= 0; --i) w = w << 8 | p[i];
  }
  return w;
}

// A flag in each byte of w that is below 27 (a NUL, a line feed, a carriage return or a Ctrl-Z
// among them), and perhaps in some after the first such: the lowest flag is always the first.
std::uint64_t below27(std::uint64_t w) {
  return (w - 0x1B1B1B1B1B1B1B1Bull) & ~w & 0x8080808080808080ull;
}

// The length of the text of the text field of width bytes at at when a data line gives it as
// it stands: no byte below 27 before the NUL that ends it, only NULs after, and no "&", "*" or
// ";" first. -1 otherwise, for untextable to tell whether and why not. Eight bytes a step (the
// last step ending at the field's end), each byte read about once: most texts are such.
std::ptrdiff_t plaintext(const unsigned char* at, std::size_t width) {
  const unsigned char* const end = at + width;
  const unsigned char* p = at;  // the first byte below 27
  if (width >= 8) {
    for (const unsigned char* q = at;; q += 8) {
      if (end - q < 8) q = end - 8;  // again some bytes known not to be below 27
      if (const std::uint64_t m = below27(word(q))) {
        p = q + std::countr_zero(m) / 8;
        break;
      }
      if (q == end - 8) return -1;
    }
  } else {
    while (p < end && *p >= 27) ++p;
    if (p == end) return -1;
  }
  if (*p != 0) return -1;
  const unsigned char* const nul = p;
  std::uint64_t any = 0;
  if (end - p >= 8) {
    for (; end - p > 8; p += 8) any |= word(p);
    any |= word(end - 8);  // bytes from the NUL on, some of them again
  } else {
    for (; p < end; ++p) any |= *p;
  }
  if (any != 0 || (nul != at && (*at == '&' || *at == '*' || *at == ';'))) return -1;
  return nul - at;
}

}  // namespace

// The lines end with the terminator line and leave out trailing empty text lines beyond the
// kind's fewest; the itemnr is checked first, then each field in line order, each read once.
std::optional<refusal> recordlines(const kind& k, const unsigned char* rec, std::uint64_t nr,
                                   std::string& text, realspellings* spelt) {
  if (k.itemnr && itemnr(k, rec) != static_cast<std::int16_t>(nr)) {
    std::string want = std::to_string(static_cast<std::int16_t>(nr));
    if (nr > 32767) want += " (" + std::to_string(nr) + " in 16 bits)";
    return refusal{nr, "itemnr",
                   "it is " + std::to_string(itemnr(k, rec)) + ", not " + want +
                       ": records are numbered from 1 in file order"};
  }
  const std::size_t from = text.size();
  std::size_t kept = from;  // the end of the last line that is not a trailing empty one
  const auto& targets = k.compilepass.targets;
  for (std::size_t j = 0; j < targets.size(); ++j) {
    const target& s = targets[j];
    if (s.how == conv::text) {
      std::ptrdiff_t n = plaintext(rec + s.f.off, s.f.width);
      if (n < 0) {
        if (std::string why = untextable(rec, s.f); !why.empty()) {
          text.resize(from);
          return refusal{nr, std::string(k.names[j]), why};
        }
        n = static_cast<std::ptrdiff_t>(fieldtext(rec, s.f).size());
      }
      text.append(reinterpret_cast<const char*>(rec + s.f.off), static_cast<std::size_t>(n));
      text.push_back(eol);
      if (n > 0 || j < k.minlines) kept = text.size();
      continue;
    }
    if (s.how == conv::real && spelt) {  // a finite real, as realtext spells it
      const std::uint32_t bits = decodefixed32(rec + s.f.off);
      if (!realbits::special(bits)) {
        char t[realcharsmost];
        text.append(t, spelt->chars(bitcast<float>(bits), t)).push_back(eol);
        kept = text.size();
        continue;
      }
    }
    if (std::string why = unwritable(rec, s); !why.empty()) {
      text.resize(from);
      return refusal{nr, std::string(k.names[j]), why};
    }
    putvalue(text, rec, s);
    text.push_back(eol);
    kept = text.size();
  }
  text.resize(kept);
  (text += '&') += eol;
  return std::nullopt;
}

namespace {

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
        if ((no = recordlines(k_, rec, records_.count(), pending_, spelt_.get()))) break;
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
      const unsigned char* rec = records_.oldest();
      if (!rec) {  // a record more than the file has
        mismatch = refusal{compared_ + 1, "", "the control file would not compile back to it"};
        continue;
      }
      if (!std::equal(p + i, p + i + size, rec)) {
        const std::size_t off =
            static_cast<std::size_t>(std::mismatch(p + i, p + i + size, rec).first - (p + i));
        mismatch = refusal{compared_ + 1, fieldat(k_, off),
                           "the control file would not compile back to it"};
      }
      records_.release();
    }
    return true;
  }
  // True when every record read was given back by the compiler, and no other.
  bool whole() const { return !mismatch && !records_.oldest(); }
  const recordring& records() const { return records_; }
  // The first record the compiler did not give back, or a record of its own beyond them.
  std::uint64_t lacking() const { return compared_ + 1; }

  std::optional<refusal> no;        // the first record no lines give
  std::optional<refusal> mismatch;  // the first record the lines do not compile back to
  bool writefailed = false;         // out could not take the text

 private:
  const kind& k_;
  recordring records_;
  std::string pending_;  // text not yet given to the compiler, and then to out
  std::unique_ptr<realspellings> spelt_ =
      std::make_unique<realspellings>();  // 64 KiB: not on a stack
  std::size_t at_ = 0;
  textsink& out_;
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
  const recordring& rd = r.records();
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
