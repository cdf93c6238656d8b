// vcheck must never disagree with vcompile: on generated control files, every value a finding
// says is stored, carried over or cut is the value in the record that compile writes, and an
// item called over-long or left unwritten is where compile stops or ends.
#include "vcheck/agree.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "common/fields.h"
#include "common/kinds.h"
#include "tests/support/random.h"
#include "tests/support/shop.h"
#include "tests/support/stepsource.h"

namespace varnook {

namespace {

class gen : public seeded {
 public:
  using seeded::seeded;

  std::string number() {
    static const char* const forms[] = {"12.50",
                                        "8,50",
                                        "$5",
                                        "five",
                                        "inf",
                                        "INF",
                                        "+INF",
                                        "-INF",
                                        "+nan",
                                        "-NAN",
                                        "1e39",
                                        "-1e39",
                                        "1e-50",
                                        "1e-44",
                                        "-",
                                        "-0",
                                        ".5",
                                        "5.",
                                        "1.5e3",
                                        "1e",
                                        "0x10",
                                        "70000",
                                        "-40000",
                                        "65535",
                                        "32768",
                                        "-32769",
                                        "4294967297",
                                        "123456789012345678901234",
                                        "0.000000000000000000001",
                                        "  12",
                                        "\t-3.25xyz",
                                        "12 ",
                                        "1.00000017881393432",
                                        "",
                                        "3.4028235e38",
                                        "3.4028236e38",
                                        "99999999999999999999e20",
                                        "1e+5",
                                        "1E-5x",
                                        "+.",
                                        "."};
    std::string s = forms[below(std::size(forms))];
    if (chance(4)) s += std::to_string(below(100000));
    return s;
  }
  std::string text() {
    static const char* const words[] = {"Yarn",      "Alpaca", "caf\xc3\xa9",
                                        "\x82t\x82", " &",     "\t;",
                                        " *",        "x",      "Merino wool skein, 100 g",
                                        ""};
    std::string s = words[below(std::size(words))];
    if (chance(3)) s += std::string(below(120), static_cast<char>('a' + below(26)));
    return s;
  }
  // One line, its line end not included.
  std::string line() {
    switch (below(12)) {
      case 0:
        return "&" + (chance(2) ? text() : "");
      case 1:
        return (chance(2) ? "*" : ";") + text();
      case 2:
        return "";
      case 3:
        return std::string(80 + below(300), 'L');
      case 4:
      case 5:
      case 6:
        return number();
      default:
        return text();
    }
  }
  // One item of at most slots data lines, each with a line feed.
  std::string item(std::size_t slots) {
    std::string f;
    for (std::size_t n = below(slots + 1); n > 0; --n) {
      if (chance(5)) f += "* a comment\n";
      f += chance(2) ? number() : text();
      if (chance(40)) f += '\r';
      f += chance(2) ? "\r\n" : "\n";
    }
    return f + "&\n";
  }
  // A control file: items of a few lines, with carriage returns, NULs and a Ctrl-Z here and
  // there.
  std::string file(std::size_t lines) {
    std::string f;
    for (std::size_t i = 0; i < lines; ++i) {
      std::string l = chance(4) ? "&" : line();
      if (chance(30)) l.insert(below(l.size() + 1), 1, '\0');
      if (chance(30)) l.insert(below(l.size() + 1), 1, '\r');
      if (chance(200)) l.insert(below(l.size() + 1), 1, '\x1a');
      f += l;
      if (i + 1 < lines || chance(2)) f += chance(2) ? "\r\n" : "\n";
    }
    return f;
  }
};

// Checks text of kind k both ways, reading it step bytes at a time, and compares.
void agree(const kind& k, const std::string& text, std::size_t step, tally& t) {
  EXPECT_EQ(disagreement(k, text, step, t), "");
}

TEST(agreement, findingsmatchthecompiledrecords) {
  gen g(20261222);
  tally t;
  for (int i = 0; i < 3000; ++i) {
    const kind& k = kinds[static_cast<std::size_t>(i) % 3];
    std::string text = g.file(1 + g.below(60));
    std::size_t step = g.chance(3) ? 1 + g.below(100) : stepsource::npos;
    agree(k, text, step, t);
    if (testing::Test::HasFailure()) {
      ADD_FAILURE() << "control file " << i << " of kind " << k.tag << ":\n"
                    << testing::PrintToString(text);
      break;
    }
  }
  // Not vacuous: the files gave findings of each sort to compare.
  EXPECT_GT(t.values, 1000u);
  EXPECT_GT(t.stops, 50u);
  EXPECT_GT(t.unwritten, 100u);
  EXPECT_GT(t.beyond, 50u);
}

TEST(agreement, holdsacrossmanyblocks) {
  gen g(7);
  tally t;
  for (const kind& k : kinds) {
    std::string text;
    while (text.size() < (3u << 20)) text += g.item(k.compilepass.targets.size());
    text += g.file(40);
    agree(k, text, stepsource::npos, t);
  }
  EXPECT_GT(t.values, 1000u);
}

// The guesses cost nothing where nothing is wrong: a shop written as operators write it (comment
// lines, CRLF, items of 0 to 6 notes, prices as 12.50 or 1999) gives no finding but for its
// descriptions that are longer than their field, which it has on purpose.
TEST(agreement, findsnothinginashopwrittenasmeant) {
  using part = void (*)(std::string&, rng&, std::uint64_t, std::uint64_t);
  const part parts[] = {gencatalog, genpaymeth, genshippers};
  std::size_t long_ = 0;
  for (std::size_t i = 0; i < 3; ++i) {
    std::string text;
    rng r(i + 1);
    parts[i](text, r, 0, 30000);
    memsource in(text);
    summary s = check(in, kinds[i], [&](const finding& f) {
      if (f.what.starts_with("description (desc) longer than its 60 on "))
        ++long_;
      else
        ADD_FAILURE() << reportline(std::string(kinds[i].compilepass.ctl), f);
    });
    EXPECT_EQ(s.items, 30000u);
  }
  EXPECT_GT(long_, 0u);  // the one sort of finding the shop holds was seen
}

}  // namespace

}  // namespace varnook
