#include "core/spread.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <system_error>
#include <vector>

#include "core/passes.h"
#include "tests/support/compiled.h"
#include "tests/support/inparts.h"

namespace varnook {
namespace {

using namespace std::string_literals;

// The compile in parts gives what the reading loop gives: status, records and working record.
void expectsame(const pass& p, std::string_view text, sizes z,
                std::size_t failat = stepsource::npos, std::size_t step = stepsource::npos) {
  compiledmem want = compilemem(p, text, failat, step), got = inparts(p, text, z, failat, step);
  const std::string at = std::string(p.ctl) + " width " + std::to_string(z.width) + " in " +
                         std::to_string(z.in) + " out " + std::to_string(z.out) + " failat " +
                         std::to_string(failat) + " step " + std::to_string(step);
  ASSERT_EQ(got.r.st, want.r.st) << at;
  ASSERT_EQ(got.r.count, want.r.count) << at;
  ASSERT_TRUE(got.records == want.records) << at;
  ASSERT_EQ(got.rec, want.rec) << at;
}

const pass* const passes[] = {&catalogpass, &paymethpass, &shipperspass};

// Items of one to most data lines, so that many fields are taken over from the item before, among
// what the splitter reads byte by byte: carriage returns alone and before line feeds, NULs, lines
// longer than a field, comments, terminators alone and with text.
std::string mixed(unsigned seed, int items, std::size_t most) {
  static const std::string lines[] = {
      "Yarn", "12.5",  "3",       "",         "Merino wool skein, 100 g",
      "0.25", "abc\r", "x\0y"s,   "\r\r9.75", std::string(100, 'l') + "\r",
      " 1e3", "-0.5",  "\r&not&", "&",        "*&",
      "\0&"s, "a\rb",  "65536",   "1.5e40",   std::string(70, 'w'),
  };
  std::mt19937 g(seed);
  std::string s;
  for (int i = 0; i < items; ++i) {
    if (g() % 5 == 0) s += g() % 2 ? "* comment\r\n" : ";\n";
    if (g() % 9 == 0) s += "&\n";  // closes nothing
    for (std::size_t k = 1 + g() % most; k > 0; --k) {
      const std::string& l = lines[g() % std::size(lines)];
      s += l.empty() || l[0] != '&' ? l : "x";
      s += g() % 4 ? "\n" : "\r\n";
    }
    s += g() % 3 == 0 ? "\r&\r\n" : g() % 2 ? "&\n" : "& closes\n";
  }
  return s;
}

// The start of the line that holds byte at of s.
std::size_t linestart(const std::string& s, std::size_t at) {
  std::size_t nl = at == 0 ? std::string::npos : s.rfind('\n', at - 1);
  return nl == std::string::npos ? 0 : nl + 1;
}

// An item of one data line too many for p, after a terminator.
std::string toolong(const pass& p) {
  std::string s = "&\n";
  for (std::size_t k = 0; k <= p.targets.size(); ++k) s += "o\n";
  return s;
}

// The part sizes tried: tiny parts cut the file at nearly every boundary.
std::vector<sizes> sweep() {
  std::vector<sizes> z;
  for (std::size_t in : {1, 2, 3, 5, 8, 13, 21, 34, 55, 89, 144, 233, 377, 610, 987, 4096, 65536})
    for (std::size_t width : {2, 3, 4})
      for (std::size_t out : {1, 2, 7, 0}) z.push_back({width, in, out});
  return z;
}

TEST(spread, givesthesameatanycutofthefile) {
  for (const pass* p : passes) {
    const std::string base = mixed(7, 40, p->targets.size());
    std::string overlong = base;
    overlong.insert(linestart(base, base.size() / 2), toolong(*p));
    const std::string cases[] = {
        base,
        base.substr(0, base.size() - 1),  // no line feed at the end
        base + "open\n2\n",               // an item not closed
        base + "\r\r",
        overlong,
        "",
        "&\n&\n* nothing\n",
    };
    for (const std::string& c : cases)
      for (sizes z : sweep()) expectsame(*p, c, z);
  }
}

TEST(spread, stopsatactrlzareaderrorandanoverlongitemanywhere) {
  // Each in any part: tiny parts put it first in a part, at a part's end and inside one.
  for (const pass* p : passes) {
    const std::string base = mixed(11, 25, p->targets.size());
    for (std::size_t at = 0; at <= base.size(); at += 1 + at % 7) {
      std::string z = base;
      z.insert(at, "\x1a");
      std::string overlong = base;
      overlong.insert(linestart(base, at), toolong(*p));
      for (sizes s : {sizes{2, 5, 1}, {3, 34, 2}, {4, 144, 0}, {2, 610, 7}}) {
        expectsame(*p, z, s);
        expectsame(*p, base, s, at);
        expectsame(*p, base, s, at, 1 + at % 13);  // short reads
        expectsame(*p, overlong, s);
      }
    }
  }
}

TEST(spread, readsanitemlargerthanitspartsasthereadingloopdoes) {
  // No boundary in a whole window of parts: a long run of comments, a very long line.
  for (const pass* p : passes) {
    const std::string base = mixed(3, 30, p->targets.size());
    std::string comments(5000, ';');
    for (std::size_t i = 0; i < comments.size(); i += 10) comments[i] = '\n';
    const std::string cases[] = {
        base + "a\n" + comments + "\n&\n" + base,
        base + std::string(100000, 'z') + "\n&\n" + base,
    };
    for (const std::string& c : cases)
      for (sizes z : {sizes{2, 8, 1}, {4, 1000, 3}, {3, 65536, 0}}) {
        expectsame(*p, c, z);
        expectsame(*p, c, z, c.size() - 10);
      }
  }
}

TEST(spread, dropsthecarriagereturnbeforealinefeedatanyplaceinachunk) {
  // Short texts ending in a carriage return and a line feed, shifted by a comment so that the
  // pair meets every place of the chunks, the carriage return last in one and the line feed first
  // in the next among them: a text that kept it would differ.
  for (std::size_t shift = 0; shift < 64; ++shift) {
    std::string s = ";" + std::string(shift, '-') + "\n";
    for (std::size_t i = 0; i < 24; ++i)
      s += std::string(1 + i % 9, 't') + "\r\n" + std::string(1 + i % 5, 'd') + "\r\n&\r\n";
    for (sizes z : {sizes{2, 65536, 0}, {3, 89, 1}}) expectsame(catalogpass, s, z);
  }
}

TEST(spread, givesthesameonthecorpus) {
  std::error_code ec;
  std::filesystem::directory_iterator dir(CORPUS, ec);
  if (ec) GTEST_SKIP() << "the corpus cannot be read here (WebAssembly under node): " << CORPUS;
  std::size_t files = 0;
  for (const auto& e : dir) {
    std::ifstream f(e.path(), std::ios::binary);
    const std::string bytes{std::istreambuf_iterator<char>(f), {}};
    ++files;
    for (const pass* p : passes)
      for (sizes z : {sizes{2, 1, 1}, {3, 7, 2}, {4, 64, 0}, {2, 4096, 1}}) {
        expectsame(*p, bytes, z);
        expectsame(*p, bytes, z, bytes.size() / 2);
      }
  }
  EXPECT_GT(files, 0u);
}

}  // namespace
}  // namespace varnook
