// Guesses at what an operator most likely meant by a line that compiles otherwise: each one is
// a judgement, and the findings built on it say "most likely".
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace varnook {

// The index of the first byte of text that makes sense as a letter or sign of Windows-1252 (or
// Latin-1) and not as what code page 437 shows for it: a letter of 0xC0 to 0xFF inside a word,
// where code page 437 has lines, boxes and Greek; 0x80 (the euro sign) standing apart from
// letters; and the punctuation of its bytes 0x80 to 0x9F where it stands as punctuation does
// and the letters that code page 437 has there would not: a dash (0x96, 0x97) alone between
// spaces or digits, quotes (0x84 or 0x93 opening, 0x93 or 0x94 closing) around a word, an
// apostrophe (0x92) between small letters, an ellipsis (0x85) at a word's end but after "l" or
// "j", where French ends words in "à", or anywhere it stands apart where known, the file having
// shown Windows-1252 before. npos if none. The bytes of signs that code page 437 text
// sets beside a letter (µ, ±, ÷, °, ·, ²) tell only between two letters, and its ß (0xE1) never: so
// text converted from Windows-1252 to code page 437 gives no such byte but where the sign itself
// stood between two letters.
std::size_t cp1252at(std::string_view text, bool known = false);

// text read as Windows-1252, in UTF-8; a byte it leaves undefined as U+FFFD.
std::string from1252(std::string_view text);

// A number that a thousands separator or a decimal comma cuts short, as the line should say it.
struct meant {
  std::string number;   // empty when the line is no such number
  std::string orelse;   // another reading just as likely, or empty
  std::string dropped;  // "unit" or "currency" written beside the number, or empty
};

// What the real number line text most likely meant when it is digits grouped by points and
// commas (1.234,50 or 1,234.50 or 8,50), or a number with a unit or a currency before or after
// it (12,90 EUR, $12.90, 250 g); nothing when it is any other text.
meant meantnumber(std::string_view text);

}  // namespace varnook
