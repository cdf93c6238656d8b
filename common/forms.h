// The forms of vdump's sheets: the CSV it writes, and the decimal sign of the sheets it reads.
#pragma once

namespace varnook {

// The forms of CSV: plain for scripts (commas between cells, decimal points, no byte order
// mark); excel, the same behind a UTF-8 byte order mark, by which spreadsheet programs tell
// UTF-8; semicolon, behind a byte order mark too, with semicolons between cells and decimal
// commas, as spreadsheet programs read sheets in settings where the decimal sign is a comma.
enum class csvform { plain, excel, semicolon };

// The decimal sign of a sheet's numbers: told by its separator (a comma where the separator is
// a semicolon, as spreadsheet programs save sheets in settings with decimal commas; a point where
// it is a comma; with tabs, by the first number that has a point or a comma), or given.
enum class decimals { told, point, comma };

}  // namespace varnook
