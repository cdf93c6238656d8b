#include "vdump/ctl.h"

#include <algorithm>
#include <vector>

#include "common/fields.h"
#include "common/memcompile.h"
#include "common/walk.h"

namespace varnook {

// The working record starts as zero bytes and a text copy only ever stores NULs behind its
// text, the last byte of the field included; so a compiled text is always its characters
// followed by NULs up to the end of its field, whatever the records before it held. Each
// record is written with every line whose field the pass does not clear between records, so
// nothing is carried over from the record before and each record stands on its own.

namespace {

// Text on standard output: the platform gives each line its own line end.
constexpr std::string_view eol = "\n";

// Why the text field at at cannot be given by a data line; empty if it can.
std::string untextable(const unsigned char* at, std::size_t width) {
  const unsigned char* end = at + width;
  const unsigned char* nul = std::find(at, end, 0);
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
  for (std::size_t i = 0; i < k.p.targets.size(); ++i) {
    field f = k.p.targets[i].f;
    if (off >= f.off && off < f.off + f.width) return std::string(k.names[i]);
  }
  return "itemnr";
}

// The first record and field where compiling text does not give bytes, if any.
std::optional<refusal> differs(const kind& k, std::string_view text, std::string_view bytes) {
  compiledmem c = compilemem(k.p, text);
  if (c.r.st == status::ok && c.records == bytes) return std::nullopt;
  auto at = static_cast<std::size_t>(
      std::mismatch(bytes.begin(), bytes.end(), c.records.begin(), c.records.end()).first -
      bytes.begin());
  return refusal{at / k.p.size + 1, at < bytes.size() ? fieldat(k, at % k.p.size) : "",
                 "the control file would not compile back to it"};
}

}  // namespace

std::string unwritable(const unsigned char* rec, const target& s) {
  if (s.how == conv::text) return untextable(rec + s.f.off, s.f.width);
  if (s.how == conv::real && oddnan(decodefixed32(rec + s.f.off)))
    return "it is a NaN of the bits " + realtext(decodefixed32(rec + s.f.off)).substr(4, 10) +
           ", and only the quiet NaN can be written (+NAN, -NAN)";
  return {};
}

recovered recover(const kind& k, std::string_view bytes, std::string_view from) {
  const std::size_t size = k.p.size, n = bytes.size() / size;
  if (bytes.size() % size)
    return {
        {},
        refusal{n + 1, "",
                "it is cut short: the file's " + std::to_string(bytes.size()) +
                    " bytes are not a whole number of " + std::to_string(size) + "-byte records"}};
  std::string text = comment(std::string(k.p.ctl) + ", recovered by vdump from " +
                             std::string(from) + ": " + std::to_string(n) + " records.");
  text += comment("Each record: " + std::string(k.shape) + "; \"&\" closes it.");
  std::optional<refusal> no;
  eachrecord(k, bytes, [&](std::size_t i, const unsigned char* rec) {
    if (no) return;
    if (k.itemnr && itemnr(k, rec) != static_cast<std::int16_t>(i)) {
      no = refusal{i, "itemnr",
                   "it is " + std::to_string(itemnr(k, rec)) + ", not " +
                       std::to_string(static_cast<std::int16_t>(i)) +
                       ": records are numbered from 1 in file order"};
      return;
    }
    const auto& targets = k.p.targets;
    for (std::size_t j = 0; j < targets.size(); ++j)
      if (std::string why = unwritable(rec, targets[j]); !why.empty()) {
        no = refusal{i, std::string(k.names[j]), why};
        return;
      }
    std::size_t lines = targets.size();
    while (lines > k.minlines && empty(rec, targets[lines - 1])) --lines;
    for (std::size_t j = 0; j < lines; ++j) (text += value(rec, targets[j])) += eol;
    (text += '&') += eol;
  });
  if (no || (no = differs(k, text, bytes))) return {{}, no};
  return {text, std::nullopt};
}

}  // namespace varnook
