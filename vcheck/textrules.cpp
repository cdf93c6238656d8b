#include <string>

#include "common/cp1252.h"
#include "common/cp437.h"
#include "common/fields.h"
#include "common/report.h"
#include "common/utf8.h"
#include "vcheck/guess.h"
#include "vcheck/rulekit.h"
#include "vcheck/standin.h"

namespace varnook::rulekit {

namespace {

// The text as vcompile keeps it: up to a NUL.
std::string_view kept(const seen& s) {
  std::string_view t = linetext(s);
  const linefacts& f = s.l->facts;
  std::size_t skip = s.l->text.size() - t.size();
  // f.nul counts from 1 over the whole line, and t starts skip bytes in. With skip 3 and a NUL at
  // 6, two bytes are kept; a NUL within the skipped bytes leaves none.
  return f.nul ? t.substr(0, f.nul - 1 > skip ? f.nul - 1 - skip : 0) : t;
}

// A character that code page 437 lacks, at a column of a line, given as a finding.
void lacking(const seen& s, outbox& out, long cp, std::size_t col, std::string_view bytes,
             std::string_view meant) {
  std::string c, hex;
  pututf8(c, cp);
  static constexpr char digits[] = "0123456789ABCDEF";
  // Digits go in from the lowest up, each put in front, and at least four: 0xE3 gives 00E3,
  // 0x1F600 gives 1F600. cp must not be negative, which lacks ensures by passing on nothing below
  // 0x80.
  for (int i = 0; i < 4 || cp >> (4 * i); ++i)
    hex.insert(hex.begin(), digits[(cp >> (4 * i)) & 0xF]);
  hex = "U+" + hex;
  std::string head =
      quotedutf8(c) + " (" + hex + ")" + std::string(meant) +
      (cp437byte(cp) >= 0 ? " is in code page 437 a byte that would end a line or the file"
                          : " has no character in code page 437");
  // The euro sign gets "EUR" here; a character in neither table, such as U+4E2D, gets an empty
  // text and so the advice to reword.
  std::string_view in = standin(cp);
  std::string tail =
      in.empty() ? "write it otherwise: vcheck --fix cannot convert it"
                 : "write " + quotedutf8(in) + " instead, or let vcheck --fix --replace do it";
  out.put(about(s, at(s, col, {}, level::error)),
          {lackskey | static_cast<std::uint64_t>(cp),
           std::move(head),
           "the shop shows it as " + quoted(bytes) + ", in ",
           valuetext(s.rec, slotof(s)),
           std::move(tail),
           {},
           {}});
}

}  // namespace

bool toolong(const seen& s, outbox& out) {
  const linefacts& f = s.l->facts;
  std::size_t bytes = f.nul ? f.nul - 1 : f.len, keep = slotof(s).f.width - 1;
  std::size_t chars = bytes;  // as code page 437 stores them: one byte each
  std::string_view t = kept(s);
  if (formof(t, s.file.cp1252) == form::utf8) {
    chars = s.l->text.size() - t.size();  // the mark's bytes, which vcompile keeps
    // decode moves i past one character, so chars grows by one for each, however many bytes it
    // takes.
    for (std::size_t i = 0; i < t.size(); ++chars) decode(t, i);
  }
  if (bytes <= keep) return false;
  std::string n = name(s, s.l->slot), stored = valuetext(s.rec, slotof(s));
  std::string size =
      chars == bytes ? count(chars, "character")
                     : count(chars, "character") + ", " + count(bytes, "byte") + " in this file,";
  // Tells text too long in any encoding from text that only its UTF-8 bytes make too long. With a
  // width of 11, keep is 10: nine letters and one ø are 11 bytes but 10 characters, so converting
  // the file is enough.
  const bool longer = chars > keep;
  std::string k = std::to_string(keep);
  // The key holds the slot and, in its lowest bit, which of the two messages it is: slot 3 adds 6
  // or 7.
  gist g{toolongkey | s.l->slot << 1 | longer,
         longer ? n + " longer than its " + k : n + " cut at its " + k + " bytes in UTF-8",
         "stored as ",
         stored,
         longer ? "write it shorter, or keep what matters in its first " + k
                : "in code page 437 it fits, so convert the file, or let vcheck --fix do it",
         {},
         longer ? n + " of " + size + " is longer than its " + k + ": stored as " + stored
                : n + " of " + size + " is cut at its " + k + " bytes: stored as " + stored +
                      "; in code page 437 it fits, so convert the file, or let vcheck --fix do "
                      "it"};
  out.put(about(s, at(s, keep + 1, {})), std::move(g));
  return false;
}

bool encoding(const seen& s, outbox& out) {
  std::string_view t = linetext(s);
  std::size_t skip = s.l->text.size() - t.size();
  form fm = formof(t, s.file.cp1252);
  if (fm == form::cp437) return false;
  std::string reads = valuetext(s.rec, slotof(s));
  const std::string tail = "save the file in code page 437, or let vcheck --fix convert it";
  const std::string lead = "the shop shows code page 437, so it reads ";
  if (fm == form::utf8) {
    out.put(about(s, at(s, skip + utf8at(t) + 1, {})),
            {utf8key, "text in UTF-8", lead, reads, tail, {}, {}});
    return false;
  }
  out.put(about(s, at(s, skip + cp1252at(t, s.file.cp1252) + 1, {})),
          {cp1252key,
           "text most likely in Windows-1252 or Latin-1",
           lead,
           reads + ", not " + quotedutf8(from1252(value(s.rec, slotof(s)))),
           tail,
           {},
           {}});
  return false;
}

bool lacks(const seen& s, outbox& out) {
  std::string_view t = kept(s);
  std::size_t skip = s.l->text.size() - t.size();
  form fm = formof(t, s.file.cp1252);
  if (fm == form::cp437) return false;
  // Each character once a line, at its first column.
  auto before = [&](std::size_t upto, long cp) {
    for (std::size_t i = 0; i < upto;) {
      long c = fm == form::utf8 ? decode(t, i) : cp1252(static_cast<unsigned char>(t[i++]));
      if (c == cp) return true;
    }
    return false;
  };
  for (std::size_t i = 0; i < t.size();) {
    // Reading moves i on, so from marks where the character began; its bytes are those from there
    // to i: E2 80 93 for an en dash in UTF-8, 96 alone in Windows-1252.
    std::size_t from = i;
    long cp = fm == form::utf8 ? decode(t, i) : cp1252(static_cast<unsigned char>(t[i++]));
    // The repeat test comes last because it reads the line again from its start.
    if (cp < 0x80 || cp437textbyte(cp) >= 0 || before(from, cp)) continue;
    lacking(s, out, cp, skip + from + 1, t.substr(from, i - from),
            fm == form::cp1252 ? ", most likely meant by its Windows-1252 byte," : "");
  }
  return false;
}

}  // namespace varnook::rulekit
