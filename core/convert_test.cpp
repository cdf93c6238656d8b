#include "core/convert.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "core/bitcast.h"
#include "core/splitter.h"
#include "tests/support/exactreal.h"

namespace varnook {

namespace {

TEST(strnncpy, cutspadsandterminates) {
  struct {
    std::string src;
    std::string want;  // all 21 bytes of a 20-character field after the copy over 'x' bytes
  } cases[] = {
      {"abcdefghijklmnopqrstuvwxy", "abcdefghijklmnopqrst" + std::string(1, '\0')},
      {"abcdefghijklmnopqrst", "abcdefghijklmnopqrst" + std::string(1, '\0')},
      {"abcde", "abcde" + std::string(15, '\0') + "x"},
      {"", std::string(20, '\0') + "x"},
      {std::string("ab\0cd", 5), "ab" + std::string(18, '\0') + "x"},
  };
  for (const auto& c : cases) {
    std::array<unsigned char, 22> field;
    field.fill('x');
    strnncpy(field.data(), c.src, 20);
    EXPECT_EQ(std::string(field.begin(), field.begin() + 21), c.want) << c.src;
    EXPECT_EQ(field[21], 'x') << "wrote past byte len: " << c.src;
  }
}

// A line's text lies among other bytes; only its own reach the field, NULs after them to the
// field's last byte, and nothing past the field is written: by puttext and by each kind of lane
// it may use, the word lanes of a build without vectors among them.
TEST(puttext, copiesthetextalonewhateverfollowsit) {
  using fill = void (*)(unsigned char*, std::string_view, std::size_t);
  const struct {
    const char* name;
    fill f;
    std::size_t least;  // the shortest field it fills, len + 1
  } fills[] = {
      {"puttext", puttext, 1},
      {"words",
       [](unsigned char* t, std::string_view s, std::size_t len) {
         putlanes<std::uint64_t>(t, s.data(), std::min(s.size(), len), len + 1);
       },
       8},
      {"vectors",
       [](unsigned char* t, std::string_view s, std::size_t len) {
         putlanes<textlane>(t, s.data(), std::min(s.size(), len), len + 1);
       },
       sizeof(textlane)},
  };
  // What follows a text in a block: the next lines, or the NULs after the bytes read.
  std::string after;
  for (int i = 0; after.size() < splitter::readable; ++i) after += "\r\n&\xff x\0"[i % 7];
  for (const auto& f : fills) {
    for (std::size_t len : {2, 7, 8, 15, 16, 20, 30, 31, 47, 50, 60, 63}) {
      if (len + 1 < f.least) continue;
      for (std::size_t size = 0; size <= inblock::maxtext; ++size) {
        std::string line;
        // Any byte but a NUL: letters, a CR, bytes above 127.
        for (std::size_t i = 0; i < size; ++i) line += "ab\r\xff\x80z&9"[i % 8];
        line += after;
        std::vector<unsigned char> field(len + 2, 'x');
        f.f(field.data(), std::string_view(line).substr(0, size), len);
        std::size_t n = std::min(size, len);
        std::string want = line.substr(0, n) + std::string(len + 1 - n, '\0') + "x";
        ASSERT_EQ(std::string(field.begin(), field.end()), want)
            << f.name << " " << len << " " << size;
      }
      std::vector<unsigned char> field(len + 2, 'x');
      cleartext(field.data(), len);
      EXPECT_EQ(std::string(field.begin(), field.end()), std::string(len + 1, '\0') + "x") << len;
    }
  }
}

TEST(realconv, readsthedecimalatthestart) {
  struct {
    const char* text;
    std::uint32_t bits;
  } cases[] = {
      {"12.5", 0x41480000},
      {"12.50", 0x41480000},
      {"\t-3.25xyz", 0xC0500000},
      {".5", 0x3F000000},
      {"+.5", 0x3F000000},
      {"5.", 0x40A00000},
      {"1.5e3", 0x44BB8000},
      {"2E-1", 0x3E4CCCCD},
      {"0.1", 0x3DCCCCCD},
      {"1999", 0x44F9E000},
      {"00012", 0x41400000},
      {"1,5", 0x3F800000},
      {"1.2.3", 0x3F99999A},
      {"1e", 0x3F800000},
      {"1e+", 0x3F800000},
      {"0x10", 0x00000000},
      {" \v\f\r\n7", 0x40E00000},
      // Not a number: zero, negative behind a minus.
      {"", 0x00000000},
      {"abc", 0x00000000},
      {".", 0x00000000},
      {"-", 0x80000000},
      {"-abc", 0x80000000},
      {"- 5", 0x80000000},
      {"+", 0x00000000},
      {"-0", 0x80000000},
      {"0e5", 0x00000000},
      // Infinity and NaN only in upper case behind a sign.
      {"INF", 0x00000000},
      {"+INF", 0x7F800000},
      {"-INFINITY", 0xFF800000},
      {"+inf", 0x00000000},
      {"-inf", 0x80000000},
      {"+NAN", 0x7FC00000},
      {"-NAN", 0xFFC00000},
      {"NAN", 0x00000000},
      // Rounded once, to nearest, ties to even.
      {"1.00000017881393432", 0x3F800001},
      {"1.00000005960464477539062", 0x3F800000},
      {"1.00000017881393432617187", 0x3F800001},
      // Exact ties go to the even neighbour, down or up, also when a double cannot hold them.
      {"16777219", 0x4B800002},
      {"576460786663161856", 0x5D000000},
      {"576460855382638592", 0x5D000002},
      {"1933.76617431640625", 0x44F1B884},
      {"1933.75140380859375", 0x44F1B80C},
      // Only 18 significant digits count: the exact tie 1 + 1.5 ulp is cut below the tie.
      {"1.000000178813934326171875", 0x3F800001},
      {"123456789012345678901234", 0x65D124D9},
      {"0.000000000000000000000000000000000000000000001", 0x00000001},
      // Range: the largest real, overflow to infinity, subnormals and underflow.
      {"3.4028235e38", 0x7F7FFFFF},
      {"3.4028236e38", 0x7F800000},
      {"-1e39", 0xFF800000},
      {"1e99999999999999999999", 0x7F800000},
      {"1.17549435e-38", 0x00800000},
      {"1e-40", 0x000116C2},
      {"1e-45", 0x00000001},
      {"7.1e-46", 0x00000001},
      {"7e-46", 0x00000000},
      {"-1e-99999999999999999999", 0x80000000},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(bitcast<std::uint32_t>(realconv(c.text)), c.bits) << '"' << c.text << '"';
    EXPECT_EQ(exact::realbits(c.text), c.bits) << "reference: \"" << c.text << '"';
  }
}

// Against the integer reference: the decimals nearest to the midpoints between neighbouring
// reals, where a conversion that rounds twice goes wrong, and decimals of random shapes.
TEST(realconv, agreeswiththeexactreference) {
  std::mt19937_64 rng(20240601);
  auto check = [](const std::string& text) {
    ASSERT_EQ(bitcast<std::uint32_t>(realconv(text)), exact::realbits(text)) << text;
  };
  char buf[128];
  for (int i = 0; i < 20000; ++i) {
    std::uint32_t bits = static_cast<std::uint32_t>(rng() % 0x7F7FFFFF);  // bits + 1 is finite
    double lo = bitcast<float>(bits), hi = bitcast<float>(bits + 1);
    double mid = lo + (hi - lo) / 2;  // exact in a double
    for (int digits : {8, 16, 17}) {
      std::snprintf(buf, sizeof buf, "%.*e", digits, mid);
      check(buf);
    }
    std::snprintf(buf, sizeof buf, "%.60f", mid);
    check(buf);
  }
  const char alphabet[] = "0123456789..eE+-  x";
  for (int i = 0; i < 20000; ++i) {
    std::string text;
    for (std::size_t n = rng() % 30; n > 0; --n) text += alphabet[rng() % (sizeof alphabet - 1)];
    check(text);
    check(std::to_string(rng() % 100000000000000000ULL) + "e" +
          std::to_string(static_cast<int>(rng() % 110) - 65));
  }
}

TEST(realconv, agreeswithonecorrectreadingofshortnumbers) {
  // Short numbers take the quick path when their digits and power of ten allow it: the bits
  // must be those of one correct rounding, as the integer reference gives them.
  std::mt19937 gen(11);
  std::vector<std::string> texts = {"16777216",     "16777217",    "16777215",    "1677721.7",
                                    "16777217e-10", "16777216e10", "16777216e11", "0.16777217"};
  for (int i = 0; i < 200000; ++i) {
    std::string t = std::to_string(gen() % 100000000).substr(0, gen() % 9);
    t += '.';
    t += std::to_string(gen() % 100000000).substr(0, gen() % 9);
    if (t == ".") t = "0";
    if (gen() % 3 == 0) t += "e" + std::to_string(static_cast<int>(gen() % 25) - 12);
    texts.push_back(t);
  }
  for (const auto& t : texts) {
    ASSERT_EQ(bitcast<std::uint32_t>(realconv(t)), exact::realbits(t)) << t;
    // A line's text read in place, digits behind it in its block.
    std::string line = t + "9999999999.9" + std::string(splitter::readable, '9');
    ASSERT_EQ(realline(std::string_view(line).substr(0, t.size())), exact::realbits(t)) << t;
  }
}

// A line's text is read in place as one word when it is short; whatever it holds, and whatever
// follows it, it reads as realfield reads the text alone.
TEST(realconv, readsalineasthetextalone) {
  using namespace std::literals;
  const std::string long7(79, '7'), long1(80, '1'), zeros = "0." + std::string(77, '0');
  const std::string_view texts[] = {
      "0"sv,        "9"sv,         "00000000"sv,  "99999999"sv,  "12345678"sv, "123456789"sv,
      "0.000000"sv, "9999999."sv,  ".9999999"sv,  "1."sv,        "."sv,        ".."sv,
      "1..2"sv,     "1.2."sv,      "+1"sv,        "-1"sv,        " 1"sv,       "1 "sv,
      "1\r"sv,      "\r1"sv,       "1e5"sv,       "1E-5"sv,      "-0"sv,       "-.5"sv,
      "00000001"sv, "0000000.1"sv, "16777217"sv,  "1677721.7"sv, "0.1"sv,      "4.5"sv,
      "3.4e38"sv,   "1,5"sv,       "1/2"sv,       ":"sv,         "/"sv,        "\xb1"sv,
      "1\xb1"sv,    "\xff\x32"sv,  "2\x80"sv,     "-INF"sv,      "+NAN"sv,     ""sv,
      "1\0\x32"sv,  "\0"sv,        "9999999.9"sv, "99999999."sv, long7,        long1,
      zeros,
  };
  for (const auto& t : texts) {
    for (std::string after : {std::string(), std::string("5"), std::string(".5"),
                              std::string("0000"), std::string("e9"), std::string(1, '\0')}) {
      std::string line = std::string(t) + after + std::string(splitter::readable, '7');
      EXPECT_EQ(realline(std::string_view(line).substr(0, t.size())), realfield(t))
          << '"' << t << "\" then \"" << after << '"';
    }
  }
}

// A text of any length means what a short text of the same value means: leading zeros, dropped
// digits and exponents of 100,000 characters and more.
TEST(realconv, holdsforanylengthoftext) {
  const std::string zeros(100001, '0'), nines(100001, '9');
  struct {
    std::string text, same;
  } cases[] = {
      {"0." + zeros + "1e100001", "0.1"},
      {"0." + zeros + "1e100002", "1"},
      {"0." + zeros + "15e100003", "15"},
      {zeros + "1", "1"},
      {"1" + zeros + "e-100001", "1"},
      {"1" + zeros + "e-100040", "1e-39"},
      {"1" + zeros + "e-100047", "1e-46"},
      {"1" + zeros + "e-99963", "1e38"},
      {"-1" + zeros + "e-99962", "-1e39"},
      {"1" + zeros, "1e100001"},
      {"0." + zeros + "1", "1e-100002"},
      {"0." + zeros + "1e" + nines, "1e99"},
      {"1.5e" + zeros + "1", "15"},
      {"1.5e-" + zeros + "1", "0.15"},
      {"1e" + nines, "1e99"},
      {"1e-" + nines, "1e-99"},
      {"-1e-" + nines, "-0"},
      {"0." + zeros + "e" + nines, "0"},
      // Digits past the first 18 still count toward the magnitude, and are dropped.
      {"1.00000017881393432" + nines, "1.00000017881393432"},
      {"340282356779733661" + nines + "e-99980", "340282356779733661e21"},
  };
  for (const auto& c : cases) {
    std::string shown = c.text.substr(0, 24) + "... (" + std::to_string(c.text.size()) + ")";
    EXPECT_EQ(realfield(c.text), realfield(c.same)) << shown << " against " << c.same;
    EXPECT_EQ(realfield(c.same), exact::realbits(c.same)) << c.same;
    EXPECT_EQ(exact::realbits(c.text), exact::realbits(c.same)) << "reference: " << shown;
  }
  EXPECT_EQ(realfield("0." + zeros + "1e100001"), 0x3DCCCCCDu);
}

TEST(intconv, keepsthelow16bits) {
  struct {
    const char* text;
    std::int16_t want;
  } cases[] = {
      {"1", 1},          {"-1", -1},        {"+7", 7},     {"  12x", 12},
      {"\t-40", -40},    {"abc", 0},        {"", 0},       {"- 3", 0},
      {"32767", 32767},  {"32768", -32768}, {"65535", -1}, {"65537", 1},
      {"4294967297", 1}, {"-65536", 0},     {"1.9", 1},    {"99999999999999999999", -1},
  };
  for (const auto& c : cases) EXPECT_EQ(intconv(c.text), c.want) << '"' << c.text << '"';
}

}  // namespace

TEST(numbers, endwherethereadingstops) {
  struct {
    std::string_view s;
    std::size_t real, integer;
  } cases[] = {
      {"8,50", 1, 1},  {"12.5", 4, 2}, {" -3.25xyz", 6, 3}, {"+INF", 4, 0},  {"INF", 0, 0},
      {"-NANx", 4, 0}, {"1e", 1, 1},   {"1e+5x", 4, 1},     {"5.", 2, 1},    {".5", 2, 0},
      {".", 0, 0},     {"-", 0, 0},    {"$5", 0, 0},        {"", 0, 0},      {"0x10", 1, 1},
      {"+-5", 0, 0},   {"12 ", 2, 2},  {"1.5E-3.2", 6, 1},  {"70000", 5, 5}, {"00012", 5, 5},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(realend(c.s), c.real) << c.s;
    EXPECT_EQ(intend(c.s), c.integer) << c.s;
    // What stands behind the end of a number changes nothing ("-" alone gives -0).
    if (c.real > 0) {
      EXPECT_EQ(bitcast<std::uint32_t>(realconv(c.s.substr(0, c.real))),
                bitcast<std::uint32_t>(realconv(c.s)))
          << c.s;
    }
    EXPECT_EQ(intconv(c.s.substr(0, c.integer)), intconv(c.s)) << c.s;
  }
}

}  // namespace varnook
