// Reading UTF-8 one character at a time.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace varnook {

// The code point of the well-formed UTF-8 sequence at s[at], moving at past it; or -1 when
// none starts there (a stray or cut-short sequence, an overlong form, a surrogate, a value
// past U+10FFFF), moving at past the one byte.
long decode(std::string_view s, std::size_t& at);

// Appends the UTF-8 form of the code point cp (at most U+10FFFF, not a surrogate) to out.
void pututf8(std::string& out, long cp);

}  // namespace varnook
