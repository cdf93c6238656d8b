// An Office Open XML workbook's sheet as rows (.xlsx, as Excel and LibreOffice save it).
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "vdump/book/zipxml.h"
#include "vdump/sheet.h"

namespace varnook {

// The rows of the sheet named (the first when empty) of the workbook b, which must outlive
// them, a row at a time: a text cell a text, shared or inline, whatever it looks like; a
// number cell its value; a formula cell the value it had when last saved (said once); a date
// (by its cell's number format), a truth value or an error refused naming its cell; cells and
// rows left out empty. Null, with why set, when the sheet cannot be read.
std::unique_ptr<rowsource> xlsxsheet(const book& b, std::string_view sheet, std::string& why);

}  // namespace varnook
