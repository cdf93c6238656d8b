// Record text as the shop's screen shows it: code page 437, translated to UTF-8 and back.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace varnook {

// Each byte of bytes as its code page 437 character in UTF-8; control bytes as their
// glyphs, so that nothing written can move a terminal's cursor.
std::string utf8(std::string_view bytes);

// Appends utf8(bytes) to out.
void pututf8(std::string& out, std::string_view bytes);

// The printable ASCII bytes a form of text marks as it writes them (a quote or a backslash to
// escape, a separator to notice): up to two, a or b, each written after its own mark, if any.
struct marks {
  char a = 0, b = 0;              // NUL where there is none
  char beforea = 0, beforeb = 0;  // NUL where nothing goes before
};

// The most bytes utf8 writes for one byte, and pututf8 for a byte marked.
inline constexpr std::size_t utf8most = 3;

// Writes utf8(bytes) at out, which has room for utf8most bytes for each byte of bytes, with the
// marks of m, and returns its end; sets marked when a byte of m is met. Eight bytes of printable
// ASCII at a time, none of them marked, each other byte's character from a table.
char* pututf8(char* out, std::string_view bytes, const marks& m, bool& marked);

// The columns a UTF-8 text takes in a terminal: one for each character, as every character
// that utf8 writes, and every printable ASCII character, takes one column.
std::size_t width(std::string_view utf8);

// Appends to bytes the code page 437 bytes of a UTF-8 text: each character that utf8 writes
// for a byte from 1 to 255 gives that byte back, and so do the ASCII control characters and
// DEL written as themselves. Returns the offset in text of the first character that no byte
// gives (NUL, a character code page 437 lacks, bytes that are not UTF-8), or npos if none.
std::size_t cp437(std::string_view text, std::string& bytes);

// The byte of code page 437 that shows the code point cp: cp itself for ASCII (controls and DEL
// included), the byte whose glyph utf8 writes for the others; -1 when there is none (NUL, or a
// character code page 437 lacks).
int cp437byte(long cp);

// The byte that a control file's text can hold for the code point cp: cp437byte's, but -1 for a
// character other than ASCII whose byte would not stay in the text: the line feed and the
// carriage return (of the glyphs for 10 and 13), which end or join lines, and Ctrl-Z (of the
// glyph for 26), which ends the file.
int cp437textbyte(long cp);

}  // namespace varnook
