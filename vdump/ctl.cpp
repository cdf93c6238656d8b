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
#include "vdump/aside.h"
#include "vdump/lines.h"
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
    for (; end - p > 32; p += 32) any |= word(p) | word(p + 8) | word(p + 16) | word(p + 24);
    for (; end - p > 8; p += 8) any |= word(p);
    any |= word(end - 8);  // bytes from the NUL on, some of them again
  } else {
    for (; p < end; ++p) any |= *p;
  }
  if (any != 0 || (nul != at && (*at == '&' || *at == '*' || *at == ';'))) return -1;
  return nul - at;
}

// Copies the n bytes at from to out, eight at a time: the last eight overlapping those before
// where n is not a multiple of eight; out has room for eight bytes at least.
void copytext(char* out, const unsigned char* from, std::size_t n, std::size_t width) {
  if (n >= 8) {
    for (std::size_t i = 0; i + 8 <= n; i += 8) std::memcpy(out + i, from + i, 8);
    std::memcpy(out + n - 8, from + n - 8, 8);
  } else if (width >= 8) {
    std::memcpy(out, from, 8);  // bytes of the field past the text too, written over later
  } else {
    std::memcpy(out, from, n);
  }
}

}  // namespace

std::size_t linesmost(const kind& k) {
  std::size_t n = 2 + 8;  // "&" and its line end; eight bytes that copytext may write past a line
  for (const target& s : k.compilepass.targets)
    n += 1 + (s.how == conv::text ? s.f.width : s.how == conv::real ? realcharsmost : 6);
  return n;
}

// The lines end with the terminator line and leave out trailing empty text lines beyond the
// kind's fewest; the itemnr is checked first, then each field in line order, each read once.
std::optional<refusal> putlines(const kind& k, const unsigned char* rec, std::uint64_t nr,
                                char*& out, realspellings* spelt) {
  if (k.itemnr && itemnr(k, rec) != static_cast<std::int16_t>(nr)) {
    std::string want = std::to_string(static_cast<std::int16_t>(nr));
    if (nr > 32767) want += " (" + std::to_string(nr) + " in 16 bits)";
    return refusal{nr, "itemnr",
                   "it is " + std::to_string(itemnr(k, rec)) + ", not " + want +
                       ": records are numbered from 1 in file order"};
  }
  char* p = out;
  char* kept = p;  // the end of the last line that is not a trailing empty one
  const auto& targets = k.compilepass.targets;
  for (std::size_t j = 0; j < targets.size(); ++j) {
    const target& s = targets[j];
    const unsigned char* const at = rec + s.f.off;
    if (s.how == conv::text) {
      std::ptrdiff_t n = plaintext(at, s.f.width);
      if (n < 0) {
        if (std::string why = untextable(rec, s.f); !why.empty())
          return refusal{nr, std::string(k.names[j]), why};
        n = static_cast<std::ptrdiff_t>(fieldtext(rec, s.f).size());
      }
      copytext(p, at, static_cast<std::size_t>(n), s.f.width);
      p += n;
      *p++ = eol;
      if (n > 0 || j < k.minlines) kept = p;
      continue;
    }
    const std::uint32_t bits = decodefixed32(at);
    if (s.how == conv::real && spelt && !realbits::special(bits)) {  // as realtext spells it
      p = spelt->put(p, bitcast<float>(bits));
    } else {
      if (std::string why = unwritable(rec, s); !why.empty())
        return refusal{nr, std::string(k.names[j]), why};
      const std::string v = value(rec, s);
      p = std::copy(v.begin(), v.end(), p);
    }
    *p++ = eol;
    kept = p;
  }
  p = kept;
  *p++ = '&';
  *p++ = eol;
  out = p;
  return std::nullopt;
}

std::optional<refusal> recordlines(const kind& k, const unsigned char* rec, std::uint64_t nr,
                                   std::string& text, realspellings* spelt) {
  const std::size_t from = text.size();
  text.resize(from + linesmost(k));
  char* end = text.data() + from;
  std::optional<refusal> no = putlines(k, rec, nr, end, spelt);
  text.resize(no ? from : static_cast<std::size_t>(end - text.data()));
  return no;
}

namespace {

// The one reading of a compiled file for its control file: each record is checked and made
// into its lines, a batch at a time, which go to the compiler and then to out; each batch is
// kept until the compiler has given back the records its lines compile to, which must be the
// same bytes.
class oneread final : public source, public sink {
 public:
  oneread(const kind& k, source& in, std::string heading, textsink& out, threading t)
      : k_(k), batches_(k, in, std::move(heading), t), out_(out) {}

  // The text of the control file, for the compiler: a batch's lines at most at a time, so that
  // their records come back before many more are read.
  std::ptrdiff_t read(char* buf, std::size_t n) override {
    while (!text_ || at_ == text_->len) {
      if (text_) {  // all its lines read: they go to out
        if (text_->len != 0 && !out_.put(text_->text())) writefailed = true;
        text_ = nullptr;
      }
      if (writefailed) return 0;
      if (ended_) return batches_.failed() && !batches_.no ? -1 : 0;
      if (taken_ - freed_ == linebatches::kept) {  // records read that never come back
        mismatch = refusal{compared_ + 1, "", "the control file would not compile back to it"};
        return 0;
      }
      if (!(text_ = batches_.take(taken_))) {
        ended_ = true;
        continue;
      }
      ++taken_, at_ = 0;
      settle();
    }
    n = std::min(n, text_->len - at_);
    std::memcpy(buf, text_->lines.get() + at_, n);
    at_ += n;
    return static_cast<std::ptrdiff_t>(n);
  }
  // The records the compiler makes of it, each held against the one read.
  bool write(const unsigned char* p, std::size_t n) override {
    const std::size_t size = k_.compilepass.size;
    for (std::size_t i = 0; i < n; i += size, ++compared_) {
      if (mismatch) continue;
      const unsigned char* rec = nextrecord();
      if (!rec) {  // a record more than the lines read give
        mismatch = refusal{compared_ + 1, "", "the control file would not compile back to it"};
        continue;
      }
      if (!std::equal(p + i, p + i + size, rec)) {
        const std::size_t off =
            static_cast<std::size_t>(std::mismatch(p + i, p + i + size, rec).first - (p + i));
        mismatch = refusal{compared_ + 1, fieldat(k_, off),
                           "the control file would not compile back to it"};
      }
    }
    return true;
  }
  // Once the compiler is done: reads no more, so that how the reading ended is known.
  void finish() { batches_.stop(); }
  // After finish: true when every record read was given back by the compiler, and no other.
  bool whole() const {
    return !mismatch && ended_ && !batches_.no && compared_ == batches_.count();
  }
  const linebatches& records() const { return batches_; }
  // The first record the compiler did not give back, or a record of its own beyond them.
  std::uint64_t lacking() const { return compared_ + 1; }

  std::optional<refusal> mismatch;  // the first record the lines do not compile back to
  bool writefailed = false;         // out could not take the text

 private:
  // The next record read that the compiler has not given back, of the batches whose lines it
  // has been given; null if there is none.
  const unsigned char* nextrecord() {
    while (cmpseq_ < taken_) {
      if (!cmp_) cmp_ = batches_.take(cmpseq_);  // made already: no wait
      if (at2_ < cmp_->n) return cmp_->recs.get() + at2_++ * k_.compilepass.size;
      if (cmpseq_ + 1 == taken_) return nullptr;
      ++cmpseq_, at2_ = 0, cmp_ = nullptr;
      settle();
    }
    return nullptr;
  }
  // Lets go of the batches that both the lines given and the records compared are past.
  void settle() {
    for (const std::uint64_t past = std::min(cmpseq_, taken_ - 1); freed_ < past; ++freed_)
      batches_.letgo();
  }

  const kind& k_;
  linebatches batches_;
  textsink& out_;
  const batch* text_ = nullptr;  // batch taken_ - 1 while its lines are given
  std::size_t at_ = 0;           // of its lines given
  std::uint64_t taken_ = 0, freed_ = 0;
  bool ended_ = false;          // no batch follows the last taken
  const batch* cmp_ = nullptr;  // batch cmpseq_, whose records are compared
  std::uint64_t cmpseq_ = 0;
  std::size_t at2_ = 0;  // of its records compared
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
  oneread r(k, *in, std::string(heading), nowhere, {});
  std::vector<unsigned char> rec(k.compilepass.size);
  direct h(r);
  const result made = compile(r, h, k.compilepass, rec.data(), defaultworkspace());
  r.finish();
  if (r.records().no) return r.records().no;
  if (made.st == status::ok && r.whole() && !r.records().failed()) return std::nullopt;
  return r.mismatch ? r.mismatch
                    : refusal{r.lacking(), "", "the control file would not compile back to it"};
}

recovered recover(const kind& k, recordbytes& bytes, textsink& out, bool held, threading t) {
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
  // Held text is written to its temporary file on a thread of its own while it is proved; -o's
  // new file is written here, on the thread that made it.
  heldtext hold;
  textaside aside(hold, t);
  oneread r(k, *in, heading(k, bytes.name(), n), held ? static_cast<textsink&>(aside) : out, t);
  std::vector<unsigned char> rec(size);
  direct h(r);
  const result made = compile(r, h, k.compilepass, rec.data(), defaultworkspace());
  r.finish();
  const bool written = aside.finish() && !r.writefailed;
  const linebatches& rd = r.records();
  walked w{rd.count(), rd.partial(), rd.failed(), rd.toolarge(), !written};
  if (rd.no) return {rd.no, w};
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
