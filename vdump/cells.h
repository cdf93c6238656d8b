// The fields of a compiled record as cells, for the table, CSV, JSON and the diff.
#pragma once

#include <bit>
#include <charconv>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "common/kinds.h"
#include "common/walk.h"
#include "core/realbits.h"
#include "core/records.h"

namespace varnook {

// How reals are spelt: as the table and the control file write them (+INF, +NAN, NAN(0x...)),
// or for other programs (realcell).
enum class spelling { table, data };

// The most bytes a real takes as either spelling spells it ("NAN(0x7FC00001)",
// "-1.00000075e-36"), and an integer ("-32768").
inline constexpr std::size_t realmost = 15, intmost = 6;

// Writes a real's spelling at out, which has room for realmost bytes: as realtext spells it for
// the table, as realcell for data. Returns the end.
char* putreal(char* out, std::uint32_t bits, spelling s);

// The bytes of the text at at, a field of width bytes, up to its NUL (all of them if none):
// fieldtext's, found eight bytes at a time in line, as most texts are short and many empty.
inline std::string_view textat(const unsigned char* at, std::size_t width) {
  constexpr std::uint64_t low = 0x7F7F7F7F7F7F7F7Fu;
  std::size_t n = 0;
  for (std::uint64_t w = 0; n + 8 <= width; n += 8) {
    std::memcpy(&w, at + n, 8);
    if (const std::uint64_t nul = ~(((w & low) + low) | w | low)) {  // the high bit of each NUL
      const int bit = std::endian::native == std::endian::little ? std::countr_zero(nul)
                                                                 : std::countl_zero(nul);
      return {reinterpret_cast<const char*>(at), n + static_cast<std::size_t>(bit) / 8};
    }
  }
  while (n < width && at[n] != 0) ++n;
  return {reinterpret_cast<const char*>(at), n};
}

// The bytes of the buffer that holds a number's chars, all of which may be copied at once.
inline constexpr std::size_t spellroom = 16;

// Gives each field of the record at rec to the one of two calls that takes it, in the order of
// columns, numbered from 0: a text to text(i, bytes) as its code page 437 bytes up to its NUL;
// an integer or a real to spelt(i, chars, number), as s spells reals, number as rowcells has it,
// chars at the start of a buffer of spellroom bytes.
template <class T, class S>
void eachcell(const kind& k, const unsigned char* rec, spelling s, T&& text, S&& spelt) {
  char buf[spellroom];
  static_assert(spellroom >= realmost && spellroom >= intmost);
  auto chars = [&buf](char* end) {
    return std::string_view(buf, static_cast<std::size_t>(end - buf));
  };
  std::size_t i = 0;
  if (k.itemnr) spelt(i++, chars(std::to_chars(buf, buf + intmost, itemnr(k, rec)).ptr), true);
  for (const target& t : k.compilepass.targets) {
    const unsigned char* at = rec + t.f.off;
    if (t.how == conv::text) {
      text(i++, textat(at, t.f.width));
    } else if (t.how == conv::real) {
      const std::uint32_t bits = decodefixed32(at);
      spelt(i++, chars(putreal(buf, bits, s)), s == spelling::table || !realbits::special(bits));
    } else {
      const auto v = static_cast<std::int16_t>(decodefixed16(at));
      spelt(i++, chars(std::to_chars(buf, buf + intmost, v).ptr), true);
    }
  }
}

// The cells of one record at a time, each made once, into one buffer kept from record to
// record: itemnr first where the kind has one, then each slot's field in line order; texts in
// UTF-8 (code page 437 translated), integers in decimal, reals as spelt.
class rowcells {
 public:
  rowcells(const kind& k, spelling s);
  // Makes the cells of the record at rec; the texts stay valid until the next fill.
  void fill(const unsigned char* rec);
  std::size_t size() const { return number_.size(); }
  std::string_view text(std::size_t i) const {
    return std::string_view(buf_).substr(start_[i], start_[i + 1] - start_[i]);
  }
  // An integer or a finite real, as opposed to a text or a name.
  bool number(std::size_t i) const { return number_[i]; }
  // The columns cell i takes in a terminal: each byte of a text is one character.
  std::size_t width(std::size_t i) const { return wide_[i]; }

 private:
  const kind& k_;
  spelling s_;
  std::string buf_;
  std::vector<std::size_t> start_;  // of each cell in buf_, and the end
  std::vector<bool> number_;
  std::vector<std::size_t> wide_;
};

struct cell {
  std::string_view name;
  std::string text;  // a text in UTF-8, an integer in decimal, a real as realcell spells it
  bool number;       // an integer or a finite real, as opposed to a text or a name
};

// The names of the fields of k in the order cells gives them: itemnr first where the kind has
// one, then each slot's field in line order.
std::vector<std::string_view> columns(const kind& k);

// The fields of the record at rec, as columns names them; texts as the table shows them.
std::vector<cell> cells(const kind& k, const unsigned char* rec);

// Appends a real's spelling for other programs: the shortest decimal that reads back to the
// same value, -0 for negative zero, inf or -inf, nan or -nan for the quiet NaNs, and nan(0x...)
// with all 32 bits in hexadecimal for any other NaN.
void putrealcell(std::string& out, std::uint32_t bits);

// The same, as a string.
std::string realcell(std::uint32_t bits);

}  // namespace varnook
