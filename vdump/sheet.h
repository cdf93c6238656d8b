// A spreadsheet's rows back as the control file that compiles to their records.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "common/forms.h"
#include "common/kinds.h"
#include "common/textsink.h"
#include "core/bytes.h"
#include "core/names.h"
#include "vdump/number.h"
#include "vdump/rows.h"

namespace varnook {

struct sheetopts {
  const kind* type = nullptr;  // the kind of the records, or null to tell it from the header
  decimals sign = decimals::told;
};

// What a cell holds. A CSV cell is read as the field it fills reads it; a workbook's cell says
// its type: a text is a text whatever it looks like, a number is its value written in full
// with a decimal point, and a cell that no field can take (a date, a truth value, an error)
// holds the reason.
enum class holds : unsigned char { csv, text, number, refused };

struct sheetcell {
  std::string text;
  holds what = holds::csv;
};

// The rows of a sheet, one at a time: a CSV file's or a workbook's.
class rowsource {
 public:
  virtual ~rowsource() = default;
  // Reads the next row into cells; at rows::bad, why says what is wrong and where.
  virtual rows::got next(std::vector<sheetcell>& cells, cellat& why) = 0;
  // The decimal sign of text numbers that the sheet's own form tells, or told if none does.
  virtual decimals sign() const = 0;
  // Adds to notes what the operator should know of the rows read so far, each thing once.
  virtual void tell(std::vector<std::string>& notes) = 0;
};

// The faults of a sheet that a run names, at most; the rest are counted.
constexpr std::size_t shownfaults = 20;

struct sheetrun {
  std::vector<cellat> no;          // the first faults, when no control file gives the records
  std::uint64_t faults = 0;        // all of them, of which no holds the first shownfaults
  bool writeerr = false;           // out could not take what was written to it
  std::uint64_t records = 0;       // the records of the sheet, as far as it was read
  std::vector<std::string> notes;  // things to tell the operator once, on standard error
};

// Reads the sheet in, a row at a time, and turns its rows into records as the compiler would
// build them from a control file: texts in code page 437, numbers through the compiler's own
// conversions, every cell checked as it is placed so that a refusal names its row and column.
// A fault in a cell or a row is counted and the reading goes on, so that one run names them
// all; a fault in the header row, or one that leaves no more rows to read, ends it.
// Without out, the records are then proved, a few at a time, to be what the control file made
// of them compiles to. With out, the control file goes there as it is made, headed as the
// control file of count records: such a run follows one without out over the same sheet, which
// counted and proved them. from names the sheet in that heading. A refusal may come after a
// part has been written.
sheetrun recoversheet(rowsource& in, const sheetopts& o, std::string_view from,
                      textsink* out = nullptr, std::uint64_t count = 0);

// The same of a CSV sheet's bytes, in whichever form a spreadsheet program saved them.
sheetrun recoversheet(source& in, const sheetopts& o, std::string_view from,
                      textsink* out = nullptr, std::uint64_t count = 0);

// The name of column c (from 1) as spreadsheets show it: A to Z, then AA and on.
std::string columnname(std::size_t c);

// The lines that tell a refused sheet's faults, for standard error: one for a single fault, else
// one for each fault named and one that counts them; each ends with the sheet's refusal.
std::vector<std::string> faultlines(const sheetrun& run);

// Where in a sheet a fault is, as a message begins: "D14 (row 14, column 4, price): ", or
// "row 14: " for a row as a whole; empty for the sheet as a whole.
std::string where(const cellat& at);

}  // namespace varnook
