#include "vcheck/fix.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "common/cp1252.h"
#include "common/cp437.h"
#include "common/fields.h"
#include "common/kinds.h"
#include "common/utf8.h"
#include "tests/support/compiled.h"
#include "tests/support/examples.h"
#include "tests/support/random.h"
#include "vcheck/guess.h"
#include "vcheck/standin.h"

namespace varnook {
namespace {

using namespace std::string_literals;

const kind &cat = kinds[0], &pay = kinds[1], &shp = kinds[2];

// text in UTF-16, little- or big-endian, ASCII only.
std::string utf16(std::string_view text, bool le) {
  std::string out;
  for (char c : text) out += le ? std::string{c, '\0'} : std::string{'\0', c};
  return out;
}

std::string notes(const repaired& r) {
  std::string s;
  for (const finding& f : r.told) s += reportline("F", f);
  return s;
}

// Each damaged file, the file meant, and what fix says: fixing it gives exactly the file meant,
// so that compiling it gives the records meant.
TEST(fix, repairsdamagedfilestowhatwasmeant) {
  const std::string yarn = "Yarn\r\nMerino\r\n6.95\r\n0.25\r\n&\r\n";
  const std::string post = "Post\r\n1\r\n2\r\n3\r\n4\r\n&\r\n";
  struct {
    const kind& k;
    std::string damaged, meant, told;
  } cases[] = {
      {cat, "\xEF\xBB\xBF; Catalog\r\n" + yarn, "; Catalog\r\n" + yarn,
       "F:1:1: note: removed the UTF-8 byte-order mark\n"},
      {cat, "Laine\nM\xC3\xA9rinos, 30\xC2\xB0\n6.95\n0.25\n&\n",
       "Laine\nM\x82rinos, 30\xF8\n6.95\n0.25\n&\n",
       "F:1: note: converted the text from UTF-8 to code page 437, which the shop shows\n"},
      {cat, "Laine\nM\xE9rinos, 30\xB0\n6.95\n0.25\n&\n",
       "Laine\nM\x82rinos, 30\xF8\n6.95\n0.25\n&\n",
       "F:1: note: converted the text from Windows-1252 to code page 437, which the shop shows\n"},
      {shp, "\xFF\xFE" + utf16(post, true), post,
       "F:1: note: converted the text from UTF-16 to code page 437, which the shop shows\n"},
      {shp, utf16(post, false), post,
       "F:1: note: converted the text from UTF-16 to code page 437, which the shop shows\n"},
      {shp, "Post\r1\r2\r3\r4\r&\r", post,
       "F:1: note: 6 line ends of a carriage return alone made CR LF, so that vcompile ends "
       "lines where the file does\n"},
      {shp, "* Mac\nPost\r1\r2\n3\r\n4\n&\n", "* Mac\nPost\r\n1\r\n2\n3\r\n4\n&\n",
       "F:1: note: 2 line ends of a carriage return alone made CR LF, so that vcompile ends "
       "lines where the file does\n"},
      {shp, "Post\n1\n2\n3\n4\r&\r", "Post\n1\n2\n3\n4\r\n&\r\n",
       "F:1: note: 2 line ends of a carriage return alone made CR LF, so that vcompile ends "
       "lines where the file does\n"},
      {pay, "Visa\n1\nfmt\n100\n2\n  &\n\t* note\nCash\n0\n\n0\n0\n \t&\n",
       "Visa\n1\nfmt\n100\n2\n&\n* note\nCash\n0\n\n0\n0\n&\n",
       "F:6:1: note: removed 2 spaces before \"&\"\n"
       "F:7:1: note: removed 1 tab before \"*\"\n"
       "F:13:1: note: removed spaces and tabs before \"&\"\n"},
      // Line ends of each kind are kept as they are; so are a NUL and what follows a Ctrl-Z.
      {shp, "Po\0st\r\n1\n2\r\n3\n4\r\n ;c\n&\x1a tail"s,
       "Po\0st\r\n1\n2\r\n3\n4\r\n;c\n&\x1a tail"s, "F:6:1: note: removed 1 space before \";\"\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.damaged));
    repaired r = fix(c.damaged);
    EXPECT_TRUE(r.whole);
    EXPECT_EQ(r.bytes, c.meant);
    EXPECT_EQ(notes(r), c.told);
    compiledmem got = compilemem(c.k.compilepass, r.bytes),
                want = compilemem(c.k.compilepass, c.meant);
    EXPECT_EQ(got.records, want.records);
    EXPECT_GT(got.r.count, 0u);
  }
}

// What cannot be repaired without a guess is refused, named by line and column (in bytes of the
// file, as the check counts them; in characters for UTF-16), and nothing is given to write.
TEST(fix, refusescharactersthatcodepage437lacks) {
  struct {
    std::string damaged, told;
  } cases[] = {
      {"Yarn\nMerino\n6.95\nPrix 5 \xE2\x82\xAC, \xE2\x80\x9C"
       "fine\xE2\x80\x9D\n&\n",
       "F:4:8: error: can't fix: \"€\" has no character in code page 437, which the shop "
       "shows; write \"EUR\" instead, or let vcheck --fix --replace do it\n"
       "F:4:13: error: can't fix: \"“\" has no character in code page 437, which the shop "
       "shows; write \"\"\" instead, or let vcheck --fix --replace do it\n"
       "F:4:20: error: can't fix: \"”\" has no character in code page 437, which the shop "
       "shows; write \"\"\" instead, or let vcheck --fix --replace do it\n"},
      {"Laine m\xE9rinos\nPrix 5 \x80\n\x81\n",
       "F:2:8: error: can't fix: \"€\" has no character in code page 437, which the shop "
       "shows; write \"EUR\" instead, or let vcheck --fix --replace do it\n"
       "F:3:1: error: can't fix: bytes that are no Windows-1252 text stand here\n"},
      {"\xFF\xFE" + utf16("Post\n", true) + "\x00\xD8"s + utf16("x\n", true),
       "F:2:1: error: can't fix: bytes that are no UTF-16 text stand here\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.damaged));
    repaired r = fix(c.damaged);
    EXPECT_FALSE(r.whole);
    EXPECT_EQ(r.bytes, "");
    EXPECT_EQ(notes(r), c.told);
  }
}

// A file as it should be is left byte for byte as it is: the shipped examples, and code page
// 437 text that only looks like another code page to no one.
TEST(fix, leavesasoundfileasitis) {
  for (const auto& [name, bytes] : examples()) {
    ASSERT_FALSE(bytes.empty()) << name;
    repaired r = fix(bytes);
    EXPECT_TRUE(r.whole) << name;
    EXPECT_EQ(r.bytes, bytes) << name;
    EXPECT_EQ(notes(r), "") << name;
  }
  const std::string cp437 =
      "Stra\xE1"
      "e\r\n\x82t\x82 \xC9\xCD\xBB\r\n1\r\n2\r\n&\r\n";
  EXPECT_EQ(fix(cp437).bytes, cp437);
}

// Text in UTF-8 in one of the forms an editor saves it in; empty when the form lacks a character.
enum class form { cp437, utf8, bom8, utf16le, utf16be, cp1252 };

std::string encode(const std::string& text, form f) {
  std::string out = f == form::bom8 ? "\xEF\xBB\xBF" : f == form::utf16le ? "\xFF\xFE" : "";
  if (f == form::cp437) return cp437(text, out) == std::string::npos ? out : "";
  if (f == form::utf8 || f == form::bom8) return out + text;
  for (std::size_t at = 0; at < text.size();) {
    long cp = decode(text, at);
    if (f == form::utf16le || f == form::utf16be) {
      char lo = static_cast<char>(cp & 0xFF), hi = static_cast<char>(cp >> 8);
      out += f == form::utf16le ? std::string{lo, hi} : std::string{hi, lo};
      continue;
    }
    int b = 0;
    while (b < 256 && cp1252(static_cast<unsigned char>(b)) != cp) ++b;
    if (b == 256) return "";
    out += static_cast<char>(b);
  }
  return out;
}

// Lines as operators write them, in every form an editor saves and with every kind of line
// end: fixing gives the file as it would be in code page 437, with CR LF for carriage returns
// alone and no blank before "&", "*" or ";"; and fixing that again changes nothing.
TEST(fix, givesthefilemeantineveryform) {
  static const char* const lines[] = {
      "Yarn",   "Köln",    "café crème", "Straße",       "30°C",       "5 µm",  "2 m²",
      "± 2 mm", "Ça va",   "niño",       "Crème brûlée", "Smørrebrød", "6.95",  "0.25",
      "&",      " &",      "\t* note",   "; c",          "",           "Ärger", "Müller & Söhne",
      "Garçon", "1.234,50"};
  seeded g(20261225);
  std::size_t fixed = 0, refused = 0;
  for (int i = 0; i < 3000; ++i) {
    auto f = static_cast<form>(g.below(6));
    const char* end = g.chance(3) ? "\n" : g.chance(2) ? "\r\n" : "\r";
    std::string text, meant;
    for (std::size_t n = 1 + g.below(12); n > 0; --n) {
      std::string l = lines[g.below(std::size(lines))];
      text += l + end;
      std::size_t first = l.find_first_not_of(" \t");
      if (first != 0 && first != std::string::npos && std::strchr("&*;", l[first]))
        l.erase(0, first);
      meant += l + (*end == '\r' && !end[1] ? "\r\n" : end);
    }
    std::string file = encode(text, f), want = encode(meant, form::cp437);
    if (file.empty()) continue;                           // the form lacks a character of it
    if (f == form::utf16be && file.size() < 4) continue;  // too short to tell without a mark
    SCOPED_TRACE(testing::PrintToString(file));
    repaired r = fix(file);
    if (want.empty()) {  // code page 437 lacks one: refused, and nothing to write
      EXPECT_FALSE(r.whole);
      EXPECT_EQ(r.bytes, "");
      ++refused;
      continue;
    }
    ASSERT_TRUE(r.whole);
    bool told = f != form::cp1252;  // Windows-1252 is converted when a line tells it
    for (std::size_t at = 0; !told && at < file.size();) {
      std::size_t lf = std::min(file.find('\n', at), file.size());
      told = cp1252at(file.substr(at, lf - at)) != std::string::npos;
      at = lf + 1;
    }
    // Windows-1252 that no line tells is read as code page 437, as the check reads it.
    EXPECT_EQ(r.bytes, told ? want : encode(meant, form::cp1252));
    repaired again = fix(r.bytes);
    EXPECT_TRUE(again.whole);
    EXPECT_EQ(again.bytes, r.bytes);
    EXPECT_EQ(notes(again), "");
    ++fixed;
    if (testing::Test::HasFailure()) break;
  }
  EXPECT_GT(fixed, 1000u);  // not vacuous: most files were fixed, some refused
  EXPECT_GT(refused, 100u);
}

}  // namespace
}  // namespace varnook

namespace varnook {
namespace {

// Every stand-in of the table, written by --replace into a UTF-8 catalog (and into a
// Windows-1252 one where that code page has the character), compiles to the text meant.
TEST(fix, replaceseverycharacterofthetablewithitsstandin) {
  std::string utf8text, meant1252, text1252;
  std::vector<std::string> meant;
  std::size_t in1252 = 0;
  for (long cp = 0x80; cp < 0x3000; ++cp) {
    std::string_view in = standin(cp);
    if (in.empty()) continue;
    EXPECT_LT(cp437byte(cp), 0) << cp;  // a stand-in only where code page 437 has none
    std::string c;
    pututf8(c, cp);
    utf8text += "Cat\nx" + c + "y\n1\n1\n&\n";
    meant.push_back("x" + std::string(in) + "y");
    for (int b = 0x80; b < 0x100; ++b)
      if (cp1252(static_cast<unsigned char>(b)) == cp) {
        text1252 += "Caf\xE9\nx \x96 " + std::string(1, static_cast<char>(b)) + " y\n1\n1\n&\n";
        meant1252 += "x - " + std::string(in) + " y|";
        ++in1252;
      }
  }
  ASSERT_GT(meant.size(), 100u);
  repaired r = fix(utf8text, true);
  ASSERT_TRUE(r.whole) << notes(r);
  std::size_t replaced = 0;
  for (const finding& f : r.told) replaced += f.what.starts_with("replaced ");
  EXPECT_EQ(replaced, meant.size());
  compiledmem c = compilemem(cat.compilepass, r.bytes);
  ASSERT_EQ(c.r.count, meant.size());
  for (std::size_t i = 0; i < meant.size(); ++i)
    EXPECT_EQ(
        value(reinterpret_cast<const unsigned char*>(c.records.data()) + i * cat.compilepass.size,
              cat.compilepass.targets[1]),
        meant[i]);
  ASSERT_GT(in1252, 10u);
  r = fix(text1252, true);
  ASSERT_TRUE(r.whole) << notes(r);
  c = compilemem(cat.compilepass, r.bytes);
  ASSERT_EQ(c.r.count, in1252);
  std::string got;
  for (std::size_t i = 0; i < in1252; ++i)
    got +=
        value(reinterpret_cast<const unsigned char*>(c.records.data()) + i * cat.compilepass.size,
              cat.compilepass.targets[1]) +
        "|";
  EXPECT_EQ(got, meant1252);
}

// With --replace a character that has no stand-in still refuses the file, and every such
// character is named in the one run; without it, the file is refused for each one it lacks.
TEST(fix, replacingstillrefuseswhathasnostandin) {
  const std::string text = "Cat\nSnow \xE2\x98\x83 \xE2\x80\x93 ok \xE2\x9C\x93\n1\n1\n&\n";
  repaired r = fix(text, true);
  EXPECT_FALSE(r.whole);
  EXPECT_EQ(notes(r),
            "F:2:6: error: can't fix: \"☃\" has no character in code page 437, which the shop "
            "shows; write it otherwise\n"
            "F:2:17: error: can't fix: \"✓\" has no character in code page 437, which the shop "
            "shows; write it otherwise\n");
  r = fix(text);
  EXPECT_FALSE(r.whole);
  EXPECT_EQ(r.told.size(), 3u);
}

// The glyphs code page 437 shows for the bytes 10, 13 and 26 are no characters a text can hold:
// written as those bytes they would end a line, join two, or end the file, so the file is not
// converted; the glyphs of other control bytes convert as any letter does.
TEST(fix, refusesglyphsofbytesthatendlinesorthefile) {
  const std::string text = "Cat\nSkein \xE2\x86\x92 \xE2\x99\xAA \xE2\x97\x99\n1\n1\n&\n";
  for (bool replace : {false, true}) {
    repaired r = fix(text, replace);
    EXPECT_FALSE(r.whole) << replace;
    EXPECT_EQ(notes(r).substr(notes(r).find("F:2:7")),
              "F:2:7: error: can't fix: \"→\" is in code page 437 a byte that would end a line or "
              "the file; write it otherwise\n"
              "F:2:11: error: can't fix: \"♪\" is in code page 437 a byte that would end a line or "
              "the file; write it otherwise\n"
              "F:2:15: error: can't fix: \"◙\" is in code page 437 a byte that would end a line or "
              "the file; write it otherwise\n")
        << replace;
  }
  repaired r = fix("Cat\nSkein \xE2\x80\xA2 \xE2\x98\xBA\n1\n1\n&\n");
  EXPECT_TRUE(r.whole);
  EXPECT_EQ(r.bytes, "Cat\nSkein \x07 \x01\n1\n1\n&\n");
}

// A single carriage return alone in a file of LF line ends is no line end: vcompile drops it
// and reads one line, and the fix, which cannot tell what was meant, keeps it.
TEST(fix, keepsalonecarriagereturninafileoflinefeeds) {
  const std::string text = "Post\n1\r2\n3\n4\n5\n&\n";
  repaired r = fix(text);
  EXPECT_TRUE(r.whole);
  EXPECT_EQ(r.bytes, text);
  EXPECT_EQ(notes(r), "");
}

}  // namespace
}  // namespace varnook
