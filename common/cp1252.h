// Windows-1252, the code page that Windows calls "ANSI" in western Europe: what each byte stands
// for. Its bytes from 0xA0 on are those of ISO 8859-1 (Latin-1).
#pragma once

namespace varnook {

// The code point of byte b in Windows-1252; -1 for the five bytes it leaves undefined (0x81,
// 0x8D, 0x8F, 0x90, 0x9D).
long cp1252(unsigned char b);

}  // namespace varnook
