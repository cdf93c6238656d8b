/*
 * Picks the reader by the parts the workbook holds and hands its rows to recoversheet. Whatever
 * fails before the first row comes back as a run with a single refusal at row 0.
 */
#include "vdump/book/read.h"

#include <memory>

#include "vdump/book/ods.h"
#include "vdump/book/xlsx.h"
#include "vdump/book/zipxml.h"

namespace varnook {

sheetrun recoverbook(recordbytes& bytes, std::string_view sheet, const sheetopts& o,
                     std::string_view from, textsink* out, std::uint64_t count) {
  auto refuse = [](std::string why) {
    sheetrun run;
    run.no.push_back({0, 0, "", std::move(why)});
    run.faults = 1;
    return run;
  };
  book b;
  if (std::string why = b.open(bytes); !why.empty()) return refuse(why);
  // An OpenDocument spreadsheet (.ods) says so in its first part.
  if (b.has("content.xml") && !b.has("xl/workbook.xml")) {
    odsrows rows;
    if (std::string why = rows.open(b, sheet); !why.empty()) return refuse(why);
    return recoversheet(rows, o, from, out, count);
  }
  std::string why;
  // All else is tried as .xlsx, which gives its own reason when it is not.
  std::unique_ptr<rowsource> rows = xlsxsheet(b, sheet, why);
  if (!rows) return refuse(why);
  return recoversheet(*rows, o, from, out, count);
}

}  // namespace varnook
