/*
 * Translates text between code page 437 and UTF-8, both ways from the one table of glyphs. Going
 * out, codes holds the UTF-8 of each byte, worked out at compile time, and the pututf8 that takes
 * marks does the writing for the other two functions. Coming back, cp437 decodes one character at
 * a time and asks cp437byte, which searches the same glyphs sorted by code point.
 */
#include "common/cp437.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>

#include "common/utf8.h"

namespace varnook {

namespace {

// The character of each byte of code page 437; 0 shows as a blank.
constexpr char16_t glyph[256] = {
    0x0020, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022,  // 00
    0x25D8, 0x25CB, 0x25D9, 0x2642, 0x2640, 0x266A, 0x266B, 0x263C,  // 08
    0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7, 0x25AC, 0x21A8,  // 10
    0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC,  // 18
    0x0020, 0x0021, 0x0022, 0x0023, 0x0024, 0x0025, 0x0026, 0x0027,  // 20
    0x0028, 0x0029, 0x002A, 0x002B, 0x002C, 0x002D, 0x002E, 0x002F,  // 28
    0x0030, 0x0031, 0x0032, 0x0033, 0x0034, 0x0035, 0x0036, 0x0037,  // 30
    0x0038, 0x0039, 0x003A, 0x003B, 0x003C, 0x003D, 0x003E, 0x003F,  // 38
    0x0040, 0x0041, 0x0042, 0x0043, 0x0044, 0x0045, 0x0046, 0x0047,  // 40
    0x0048, 0x0049, 0x004A, 0x004B, 0x004C, 0x004D, 0x004E, 0x004F,  // 48
    0x0050, 0x0051, 0x0052, 0x0053, 0x0054, 0x0055, 0x0056, 0x0057,  // 50
    0x0058, 0x0059, 0x005A, 0x005B, 0x005C, 0x005D, 0x005E, 0x005F,  // 58
    0x0060, 0x0061, 0x0062, 0x0063, 0x0064, 0x0065, 0x0066, 0x0067,  // 60
    0x0068, 0x0069, 0x006A, 0x006B, 0x006C, 0x006D, 0x006E, 0x006F,  // 68
    0x0070, 0x0071, 0x0072, 0x0073, 0x0074, 0x0075, 0x0076, 0x0077,  // 70
    0x0078, 0x0079, 0x007A, 0x007B, 0x007C, 0x007D, 0x007E, 0x2302,  // 78
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7,  // 80
    0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,  // 88
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,  // 90
    0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192,  // 98
    0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA,  // A0
    0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,  // A8
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556,  // B0
    0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510,  // B8
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,  // C0
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567,  // C8
    0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,  // D0
    0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,  // D8
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4,  // E0
    0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229,  // E8
    0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248,  // F0
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,  // F8
};

struct back {
  char16_t glyph;
  unsigned char byte;
};

// The bytes from 1 to 255 in the order of their characters.
const std::array<back, 255>& backs() {
  static const std::array<back, 255> table = [] {
    std::array<back, 255> t{};
    // Byte 0 is left out: its glyph is the blank of byte 32, and without it the 255 keys are
    // distinct.
    for (std::size_t b = 1; b < 256; ++b) t[b - 1] = {glyph[b], static_cast<unsigned char>(b)};
    std::sort(t.begin(), t.end(), [](back x, back y) { return x.glyph < y.glyph; });
    return t;
  }();
  return table;
}

// The UTF-8 of each byte's character.
struct code {
  char bytes[utf8most];
  unsigned char size;
};
constexpr std::array<code, 256> codes = [] {
  std::array<code, 256> t{};
  for (std::size_t b = 0; b < 256; ++b) {
    const unsigned cp = glyph[b];
    auto& [u, n] = t[b];
    if (cp < 0x80) {
      u[0] = static_cast<char>(cp), n = 1;
    } else if (cp < 0x800) {
      // 0x00E9 gives C3 A9: its top bits, 3, go into the first byte and its low six, 0x29, into
      // the second.
      u[0] = static_cast<char>(0xC0 | cp >> 6), u[1] = static_cast<char>(0x80 | (cp & 0x3F)), n = 2;
    } else {
      // 0x2550 gives E2 95 90. No glyph needs a fourth byte, as each fits in 16 bits.
      u[0] = static_cast<char>(0xE0 | cp >> 12), u[1] = static_cast<char>(0x80 | (cp >> 6 & 0x3F));
      u[2] = static_cast<char>(0x80 | (cp & 0x3F)), n = 3;
    }
  }
  return t;
}();

}  // namespace

std::string utf8(std::string_view bytes) {
  std::string out;
  pututf8(out, bytes);
  return out;
}

void pututf8(std::string& out, std::string_view bytes) {
  const std::size_t at = out.size();
  // Makes room for the worst case, then cuts out back to what was written. The resize may move
  // out's memory, so bytes must not be a view of out.
  out.resize(at + utf8most * bytes.size());
  bool marked = false;
  out.resize(static_cast<std::size_t>(pututf8(out.data() + at, bytes, {}, marked) - out.data()));
}

char* pututf8(char* out, std::string_view bytes, const marks& m, bool& marked) {
  constexpr std::uint64_t ones = 0x0101010101010101u, highs = ones * 0x80;
  // Nonzero when a byte of w is 0; when a byte is below n (at most 0x80).
  constexpr auto zero = [](std::uint64_t w) { return (w - ones) & ~w & highs; };
  // A byte below n borrows and gets its top bit set: 0x1F - 0x20 gives 0xFF, 0x20 - 0x20 gives 0.
  // A borrow can also flag the byte above, but only when a lower one is truly below n, so the
  // result is right as a yes or no, not as a position.
  constexpr auto below = [](std::uint64_t w, unsigned n) { return (w - ones * n) & ~w & highs; };
  // An unset mark is NUL and so matches only NUL bytes, which are odd anyway for being below a
  // blank.
  const std::uint64_t a = ones * static_cast<unsigned char>(m.a);
  const std::uint64_t b = ones * static_cast<unsigned char>(m.b);
  // Nonzero when a byte of w is no printable ASCII, or is marked.
  auto odd = [&](std::uint64_t w) {
    return (w & highs) | below(w, ' ') | zero(w ^ (ones * 0x7F)) | zero(w ^ a) | zero(w ^ b);
  };
  const char* p = bytes.data();
  const char* const end = p + bytes.size();
  for (;;) {
    for (std::uint64_t w = 0; end - p >= 8; p += 8, out += 8) {
      std::memcpy(&w, p, 8);
      if (odd(w)) break;
      std::memcpy(out, p, 8);
    }
    if (p == end) return out;
    // The last few as the last eight: where all eight are plain, those before p went out as they
    // are, at the end of what was written, and are written again.
    if (end - p < 8 && end - bytes.data() >= 8) {
      std::uint64_t w = 0;
      std::memcpy(&w, end - 8, 8);
      if (!odd(w)) {
        // With 11 plain bytes, 8 are out and 3 are left: the last eight start at byte 3 and go to
        // out - 5, writing five again and three anew.
        std::memcpy(out - (8 - (end - p)), end - 8, 8);
        return out + (end - p);
      }
    }
    // A byte at a time up to the next eight, which are tried again as a whole.
    for (const char* stop = end - p > 8 ? p + 8 : end; p < stop; ++p) {
      const char c = *p;
      // Bytes from 0x80 on fail this whether char is signed (they are negative) or not (they are
      // above '~').
      if (c >= ' ' && c <= '~') {
        // c is printable here, so an unset mark cannot match it. Where a and b are the same byte,
        // a's mark is the one written.
        if (c == m.a || c == m.b) {
          marked = true;
          if (const char before = c == m.a ? m.beforea : m.beforeb) *out++ = before;
        }
        *out++ = c;
      } else {
        const code& u = codes[static_cast<unsigned char>(c)];
        // Copies all three bytes whatever the size, and the next write covers the spare ones. This
        // stays in bounds because out has utf8most bytes for each byte of input, the last
        // included.
        std::memcpy(out, u.bytes, utf8most);
        out += u.size;
      }
    }
  }
}

std::size_t width(std::string_view utf8) {
  return static_cast<std::size_t>(std::count_if(utf8.begin(), utf8.end(), [](char c) {
    // Counts the bytes that start a character, skipping continuation bytes (10xxxxxx): C3 A9
    // counts once.
    return (static_cast<unsigned char>(c) & 0xC0u) != 0x80u;
  }));
}

int cp437byte(long cp) {
  // ASCII is answered before the search, since the glyphs of control bytes are other characters:
  // both 10 and 0x25D9 give byte 10.
  if (cp > 0 && cp < 0x80) return static_cast<int>(cp);
  const auto& t = backs();
  auto b = std::lower_bound(t.begin(), t.end(), cp, [](back x, long c) { return x.glyph < c; });
  // The search stops at the first glyph not below cp, which may be a larger one: the euro sign,
  // 0x20AC, lands on 0x2190 and gives -1.
  return cp <= 0 || b == t.end() || b->glyph != cp ? -1 : b->byte;
}

int cp437textbyte(long cp) {
  const int b = cp437byte(cp);
  // The test on cp lets a real line feed through as 10, while the glyph 0x25D9, whose byte is also
  // 10, gives -1.
  return cp >= 0x80 && (b == '\n' || b == '\r' || b == 0x1A) ? -1 : b;
}

std::size_t cp437(std::string_view text, std::string& bytes) {
  for (std::size_t at = 0; at < text.size();) {
    // decode moves at past the character, so its start is kept for the caller. On failure bytes
    // keeps what came before: "ab" and a euro sign return 2 with "ab" appended.
    const std::size_t from = at;
    const int b = cp437byte(decode(text, at));
    if (b < 0) return from;
    bytes += static_cast<char>(b);
  }
  return std::string_view::npos;
}

}  // namespace varnook
