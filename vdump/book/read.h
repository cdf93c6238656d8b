// A workbook's sheet as rows: Office Open XML (.xlsx) and OpenDocument (.ods), as Excel and
// LibreOffice save them.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "common/textsink.h"
#include "common/walk.h"
#include "vdump/sheet.h"

namespace varnook {

// The largest part of a workbook read whole (its shared strings, its styles, the list of its
// sheets), uncompressed: far more than a shop's, so that a small zip that inflates without end
// is refused rather than read into memory. The sheet itself is read a row at a time.
constexpr std::uint64_t largestpart = std::uint64_t{256} << 20;
static_assert(largestpart < (std::uint64_t{1} << 32), "a shared string's end is kept in 32 bits");

// Reads the sheet named sheet (the first when empty) of the workbook bytes, which must know
// their size, as recoversheet reads a CSV sheet, with o and from, out and count as there: a text
// cell is a text whatever it looks like, a number cell its value, a formula cell the value it had
// when the workbook was last saved (said once), and a date, a truth value or an error is refused
// naming its cell. Bytes that are no workbook, or one whose parts are malformed or too large,
// are refused with the reason (row 0).
sheetrun recoverbook(recordbytes& bytes, std::string_view sheet, const sheetopts& o,
                     std::string_view from, textsink* out = nullptr, std::uint64_t count = 0);

}  // namespace varnook
