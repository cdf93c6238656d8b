// The round trip as a property: whatever a compile gives, its recovered control file
// compiles back to the same bytes, and so does the control file of its CSV sheet. Generated
// from fixed seeds, so every run is the same.
#include <gtest/gtest.h>

#include <charconv>
#include <cstdint>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "common/fields.h"
#include "common/kinds.h"
#include "core/bitcast.h"
#include "tests/support/compiled.h"
#include "tests/support/dumped.h"
#include "tests/support/random.h"
#include "vdump/csv.h"
#include "vdump/ctl.h"
#include "vdump/sheet.h"

namespace varnook {

namespace {

class gen : public seeded {
 public:
  using seeded::seeded;

  // A byte of a control-file line: mostly printable, often 128-255, now and then one that the
  // line splitter treats specially.
  char byte() {
    static constexpr char special[] = {'\0', '\r', '&', '*', ';', '\t', '\x7f', '\x01'};
    std::size_t k = below(10);
    if (k < 5) return static_cast<char>(' ' + below(95));
    if (k < 8) return static_cast<char>(128 + below(128));
    return special[below(sizeof special)];
  }

  // A text line: often empty, sometimes beyond its field's limit or beyond 79 characters.
  std::string text() {
    std::size_t n = chance(6) ? 0 : chance(8) ? 60 + below(60) : below(40);
    std::string s;
    for (std::size_t i = 0; i < n; ++i) s += byte();
    if (!s.empty() && (s[0] == '&' || s[0] == '*' || s[0] == ';') && !chance(8)) s[0] = 'x';
    return s;
  }

  std::string real() {
    static const char* forms[] = {"",
                                  "-",
                                  "+INF",
                                  "-INF",
                                  "+NAN",
                                  "-NAN",
                                  "INF",
                                  "nan",
                                  "1,5",
                                  "0x10",
                                  ".5",
                                  "1e40",
                                  "-1e-50",
                                  "1e-40",
                                  "\t-3.25xyz",
                                  "00000.000001",
                                  "340282356779733661637539395458142568448",
                                  "-0.0e7"};
    switch (below(4)) {
      case 0:
        return forms[below(std::size(forms))];
      case 1: {  // the shortest form of any 32-bit pattern
        char buf[32];
        auto [end, ec] = std::to_chars(buf, buf + sizeof buf,
                                       bitcast<float>(static_cast<std::uint32_t>(bits())));
        return {buf, end};
      }
      default: {  // a decimal of up to 25 digits, a point, an exponent
        std::string s = chance(3) ? "-" : chance(3) ? "+" : "";
        std::size_t digits = 1 + below(25), point = below(digits + 1);
        for (std::size_t i = 0; i < digits; ++i) {
          if (i == point && !chance(4)) s += '.';
          s += static_cast<char>('0' + below(10));
        }
        if (chance(3)) s += (chance(2) ? "e-" : "e") + std::to_string(below(50));
        return s;
      }
    }
  }

  std::string integer() {
    if (chance(5)) return chance(2) ? "  12x" : "none";
    return std::to_string(static_cast<std::int64_t>(bits()) >> below(64));
  }

  std::string line(conv how) {
    return how == conv::text ? text() : how == conv::real ? real() : integer();
  }

  // A control file: items of any number of lines, comments anywhere, DOS or Unix line ends,
  // stray terminators, perhaps an unclosed last item or a Ctrl-Z and junk at the end.
  std::string ctl(const pass& p) {
    std::string eol = chance(2) ? "\r\n" : "\n", s;
    auto comment = [&] {
      if (chance(5)) s += (chance(2) ? "* " : "; ") + text() + eol;
    };
    for (std::size_t items = below(12); items-- > 0;) {
      std::size_t lines = chance(10) ? below(p.targets.size() + 1) : 1 + below(p.targets.size());
      for (std::size_t j = 0; j < lines; ++j) {
        comment();
        s += line(p.targets[j].how) + eol;
      }
      comment();
      s += (chance(4) ? "& " + text() : "&") + eol;
    }
    if (chance(5)) s += line(p.targets[0].how) + eol;
    if (chance(8)) s += "\x1a" + text() + eol + "&" + eol;
    return s;
  }

  // A record that no compile need have made, but that a control file can give: texts of any
  // writable bytes and length, reals of any bits but a payload NaN, the right item number.
  std::string record(const kind& k, std::size_t nr) {
    std::string rec(k.compilepass.size, '\0');
    for (const target& s : k.compilepass.targets) {
      auto* at = reinterpret_cast<unsigned char*>(rec.data() + s.f.off);
      if (s.how == conv::text) {
        std::size_t n = chance(3) ? 0 : chance(3) ? s.f.width - 1 : below(s.f.width);
        for (std::size_t i = 0; i < n; ++i) {
          unsigned char c;
          do c = static_cast<unsigned char>(1 + below(255));
          while (c == '\n' || c == '\r' || c == 26 ||
                 (i == 0 && (c == '&' || c == '*' || c == ';')));
          at[i] = c;
        }
      } else if (s.how == conv::real) {
        auto b = static_cast<std::uint32_t>(bits());
        if (chance(8)) b = (b & 0x80000000u) | 0x7F800000u | (chance(2) ? 0x400000u : 0);
        if (chance(8)) b &= 0x807FFFFFu;  // subnormal or zero
        if (oddnan(b)) b = (b & 0x80000000u) | 0x7FC00000u;
        encodefixed32(at, b);
      } else {
        encodefixed16(at, static_cast<std::uint16_t>(bits()));
      }
    }
    if (k.itemnr)
      encodefixed16(reinterpret_cast<unsigned char*>(rec.data() + k.itemnr->off),
                    static_cast<std::uint16_t>(nr));
    return rec;
  }
};

// Recovers bytes and compiles the result: true when that gives bytes again.
testing::AssertionResult roundtrips(const kind& k, const std::string& bytes) {
  textrecovered r = recover(k, bytes, "generated");
  if (r.no)
    return testing::AssertionFailure()
           << "refused: record " << r.no->record << " " << r.no->field << ": " << r.no->why;
  if (compiled(k.compilepass, r.text) != bytes)
    return testing::AssertionFailure() << "differs after recovering:\n" << r.text;
  // The sheet in each form, its kind told by its header; and by the caller.
  const kind* told = nullptr;
  const std::pair<csvform, const kind*> ways[] = {{csvform::plain, told},
                                                  {csvform::excel, told},
                                                  {csvform::semicolon, told},
                                                  {csvform::plain, &k}};
  for (auto [form, type] : ways) {
    const std::string sheet = csv(k, bytes, form);
    sheetrecovered u = recoversheet(sheet, sheetopts{type}, "generated.csv");
    if (!u.no.empty())
      return testing::AssertionFailure() << "sheet refused: row " << u.no[0].row << ", column "
                                         << u.no[0].column << ": " << u.no[0].why << "\n"
                                         << sheet;
    if (compiled(k.compilepass, u.text) != bytes)
      return testing::AssertionFailure() << "differs after the sheet:\n" << sheet;
  }
  return testing::AssertionSuccess();
}

TEST(roundtrip, generatedcontrolfiles) {
  for (const kind& k : kinds) {
    gen g(0x5eed0000 + k.compilepass.size);
    std::size_t records = 0;
    for (int n = 0; n < 3000; ++n) {
      std::string text = g.ctl(k.compilepass), bytes = compiled(k.compilepass, text);
      records += bytes.size() / k.compilepass.size;
      ASSERT_TRUE(roundtrips(k, bytes)) << k.compilepass.ctl << " from:\n" << text;
    }
    EXPECT_GT(records, 3000u) << k.compilepass.ctl
                              << ": the generator makes too few records to show much";
  }
}

TEST(roundtrip, generatedrecords) {
  for (const kind& k : kinds) {
    gen g(0xb17e0000 + k.compilepass.size);
    for (int n = 0; n < 3000; ++n) {
      std::string bytes;
      for (std::size_t i = 1, count = g.below(8); i <= count; ++i) bytes += g.record(k, i);
      ASSERT_TRUE(roundtrips(k, bytes)) << k.compilepass.out;
    }
  }
}

}  // namespace

namespace {

// Item numbers are 16 bits: past 32767 they go on from -32768, and the round trip with them.
TEST(roundtrip, itemnumbersthatwrap) {
  std::string text;
  for (int i = 0; i < 32770; ++i) text += "a\nb\n1\n2\n&\n";
  std::string bytes = compiled(kinds[0].compilepass, text);
  ASSERT_EQ(bytes.size(), 32770u * 458);
  EXPECT_EQ(static_cast<std::int16_t>(decodefixed16(
                reinterpret_cast<const unsigned char*>(bytes.data()) + 32768 * 458 + 456)),
            -32767);
  EXPECT_TRUE(roundtrips(kinds[0], bytes));
}

}  // namespace

}  // namespace varnook
