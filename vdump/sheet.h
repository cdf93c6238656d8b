// A spreadsheet's rows back as the control file that compiles to their records.
#pragma once

#include <cstdint>
#include <optional>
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

struct sheetrun {
  std::optional<cellat> no;        // set when no control file gives the sheet's records
  bool writeerr = false;           // out could not take what was written to it
  std::uint64_t records = 0;       // the records of the sheet, as far as it was read
  std::vector<std::string> notes;  // things to tell the operator once, on standard error
};

// Reads the sheet in, a row at a time, and turns its rows into records as the compiler would
// build them from a control file: texts in code page 437, numbers through the compiler's own
// conversions, every cell checked as it is placed so that a refusal names its row and column.
// Without out, the records are then proved, a few at a time, to be what the control file made
// of them compiles to. With out, the control file goes there as it is made, headed as the
// control file of count records: such a run follows one without out over the same sheet, which
// counted and proved them. from names the sheet in that heading. A refusal may come after a
// part has been written.
sheetrun recoversheet(source& in, const sheetopts& o, std::string_view from,
                      textsink* out = nullptr, std::uint64_t count = 0);

}  // namespace varnook
