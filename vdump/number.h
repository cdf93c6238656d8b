// A sheet's number cells, read as vcompile reads the same numbers from a control file.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace varnook {

// s without the spaces and tabs around it.
std::string_view trimmed(std::string_view s);

// The real of a number cell: a decimal with a sign, a decimal sign and an exponent if wanted,
// spaces or tabs around it, and a comma for the decimal sign where comma is set; or inf or nan
// with a sign if wanted and in any case. Sets bits to the very value vcompile gives the same
// number and returns empty, or returns why the cell gives none: it is empty, not wholly a
// number, has a thousands separator, is longer than a control-file line that vcompile reads
// whole (78 characters), is a NaN other than nan and -nan, or would be stored as infinity or 0
// although it is neither.
std::string readreal(std::string_view cell, bool comma, std::uint32_t& bits);

// The real of a workbook's number cell, whose text is the double it holds written in decimal
// with a point: that double rounded once to 32 bits, as the cell's value is; refused as
// readreal refuses a number (not wholly one, too long, beyond the largest real or below the
// smallest).
std::string readcellreal(std::string_view cell, std::uint32_t& bits);

// True when the one point of cell, which has no comma, has one or two digits after it and a
// digit before it: a decimal point, as no thousands separator has fewer than three digits after
// it.
bool onlypoint(std::string_view cell);

// The integer of a number cell of the field name: a decimal integer from -32768 to 32767 with
// spaces or tabs around it, at most 78 characters. Sets v and returns empty, or returns why the
// cell gives none.
std::string readint(std::string_view cell, std::string_view name, bool comma, std::int16_t& v);

}  // namespace varnook
