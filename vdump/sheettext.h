// A sheet's bytes as UTF-8, in whichever form a spreadsheet program saved it.
#pragma once

#include <cstddef>
#include <string>

#include "core/bytes.h"
#include "core/names.h"

namespace varnook {

// Reads in and gives its text as UTF-8: UTF-8 with or without a byte order mark (which is
// dropped); UTF-16 of either byte order, told by its byte order mark or, lacking one, by a NUL
// beside the first byte; and Windows-1252 when the first byte beyond ASCII starts no UTF-8
// character, as in the "CSV" that Excel saves on Windows. Bytes of a UTF-8 text are given as
// they are, well-formed or not, for the reader of each cell to judge.
class sheettext final : public source {
 public:
  explicit sheettext(source& in) : in_(in) {}
  std::ptrdiff_t read(char* buf, std::size_t n) override;

  enum class form { utf8, utf16le, utf16be, win1252 };
  // The form of the text as far as it has been read: utf8 until another is told.
  form is() const { return form_; }
  // The byte that told Windows-1252, the first beyond ASCII.
  unsigned char odd() const { return odd_; }
  // Why a read failed that was no failure to read: UTF-16 that holds a surrogate without its
  // pair, or that ends in a byte alone. Empty otherwise.
  const std::string& fault() const { return fault_; }

 private:
  // Has at least n bytes ahead of pos_ unless the input ends first: false on a read error.
  bool fill(std::size_t n);
  std::size_t ahead() const { return buf_.size() - pos_; }
  void start();  // tells the form from the first bytes

  source& in_;
  std::string buf_;
  std::size_t pos_ = 0;
  std::size_t chunk_ = 1 << 12;  // read at a time: small first, for the many small sheets
  bool started_ = false, end_ = false;
  bool told_ = false;  // of a form without a byte order mark: whether a byte beyond ASCII came
  form form_ = form::utf8;
  unsigned char odd_ = 0;
  std::string fault_;
};

}  // namespace varnook
