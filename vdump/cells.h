// The fields of a compiled record as cells, for the table, CSV, JSON and the diff.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "common/kinds.h"

namespace varnook {

// How reals are spelt: as the table and the control file write them (+INF, +NAN, NAN(0x...)),
// or for other programs (realcell).
enum class spelling { table, data };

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
