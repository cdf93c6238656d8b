// The fields of a compiled record, read back as the text of a control-file line.
#pragma once

#include <cstdint>
#include <string>

#include "core/pass.h"

namespace varnook {

// The value of the field a slot fills, as a control-file line would give it: a text's bytes
// up to its NUL (all of them if there is none), an integer in decimal, a real as realtext.
std::string value(const unsigned char* rec, const target& s);
void putvalue(std::string& out, const unsigned char* rec, const target& s);  // appends it

// A real's spelling: the shortest decimal that reads back to the same value, -0 for negative
// zero, +INF or -INF, +NAN or -NAN for the quiet NaNs, and NAN(0x...) for any other NaN.
std::string realtext(std::uint32_t bits);

// True when bits is a NaN other than the quiet NaN of either sign.
bool oddnan(std::uint32_t bits);

}  // namespace varnook
