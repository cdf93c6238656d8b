#include "reader.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "core/passes.h"
#include "tests/support/compiled.h"
#include "tests/support/model.h"

namespace varnook {

namespace {

using namespace std::string_literals;

std::vector<std::string> split(source& in, bool& failed) {
  splitter ln(in, defaultworkspace().in);
  std::vector<std::string> got;
  std::string_view text;
  splitter::got g;
  while ((g = ln.next(text)) == splitter::got::line) got.emplace_back(text);
  failed = g == splitter::got::error;
  return got;
}

TEST(splitter, splitslikeadostextfile) {
  const std::string a79(79, 'a');
  struct {
    std::string bytes;
    std::vector<std::string> want;
  } cases[] = {
      {"", {}},
      {"a\nb\n", {"a", "b"}},
      {"a\r\nb", {"a", "b"}},
      {"\n\r\n", {"", ""}},
      {"a\rb\n", {"ab"}},
      {"\r", {}},
      {"\r\r\n", {""}},
      {"a\x1a"
       "b\nc\n",
       {"a"}},
      {"a\n\x1a\n", {"a"}},
      {"ab\0cd\nx"s, {"ab", "x"}},
      {"\0\n"s, {""}},
      {a79 + "\n&\n", {a79, "&"}},
      {a79 + "\r\n\r\n", {a79, ""}},
      {a79 + "bcd\nx\n", {a79, "x"}},
      {std::string(200000, 'z') + "\r\n&", {std::string(79, 'z'), "&"}},
      {[] {
         std::string s;
         for (int i = 0; i < 100; ++i) s += "q\r";
         return s + "\n";
       }(),
       {std::string(79, 'q')}},
      {"\xe9t\xe9\xff\n", {"\xe9t\xe9\xff"}},
  };
  for (const auto& c : cases) {
    for (std::size_t step : {std::size_t{1}, std::size_t{3}, std::size_t{1} << 20}) {
      stepsource in(c.bytes, stepsource::npos, step);
      bool failed;
      EXPECT_EQ(split(in, failed), c.want) << testing::PrintToString(c.bytes) << " step " << step;
      EXPECT_FALSE(failed);
    }
  }
}

TEST(splitter, agreeswiththebytebybytereadingonmixedfiles) {
  // Files of short and long lines, mostly plain, with stray carriage returns and NULs at random
  // places, some with a Ctrl-Z, over several blocks, read in whole blocks and in odd pieces.
  // Some are plain, with lines so short that a block holds more than it can split ahead.
  std::mt19937 gen(7);
  // Every tenth file is large, of many blocks.
  for (int file = 0; file < 60; ++file) {
    std::string bytes;
    const int odd = file % 4 == 0 ? 0 : 1 + file % 50;  // in a thousand bytes
    while (bytes.size() < (file % 10 == 9 ? 3000000u : 150000u)) {
      std::size_t len = file % 8 == 4 ? gen() % 4 : gen() % 8 == 0 ? gen() % 300 : gen() % 40;
      for (std::size_t i = 0; i < len; ++i) {
        int pick = static_cast<int>(gen() % 1000);
        bytes += pick >= odd ? static_cast<char>('a' + pick % 26) : "\r\0"[pick % 2];
      }
      bytes += gen() % 4 == 0 ? "\n" : "\r\n";
    }
    if (file % 3 == 0) bytes += "tail\r";  // a last line without a line feed
    if (file % 5 == 1) bytes.insert(bytes.size() / 2 + gen() % 1000, "\x1a");
    for (std::size_t step : {std::size_t{1} << 20, std::size_t{997}}) {
      stepsource in(bytes, stepsource::npos, step);
      bool failed;
      EXPECT_EQ(split(in, failed), modellines(bytes)) << "file " << file << " step " << step;
      EXPECT_FALSE(failed);
    }
  }
}

TEST(splitter, stopsonareaderror) {
  stepsource in("a\nbc\nd\n", 3);
  bool failed;
  EXPECT_EQ(split(in, failed), std::vector<std::string>{"a"});
  EXPECT_TRUE(failed);
}

TEST(splitter, readsnothingbehindactrlz) {
  stepsource in(
      "a\n\x1a"
      "b\n",
      4);  // the failure would come behind the Ctrl-Z
  bool failed;
  EXPECT_EQ(split(in, failed), std::vector<std::string>{"a"});
  EXPECT_FALSE(failed);
}

// A pass of two 3-character text fields, over-long at its third data line.
constexpr target twotargets[] = {{conv::text, {0, 4}}, {conv::text, {4, 4}}};
const pass twopass = {"T.CTL", "T.OUT", 8, twotargets, "too long\n", nullptr, 0, nullptr};

struct run {
  result r;
  std::string out;
};

run compilemem(const std::string& bytes, std::size_t failat = stepsource::npos) {
  compiledmem c = varnook::compilemem(twopass, bytes, failat);
  return {c.r, c.records};
}

// A record of twopass: both texts NUL-padded to 4 bytes.
std::string rec(std::string a, std::string b) {
  a.resize(4);
  b.resize(4);
  return a + b;
}

TEST(compile, writesarecordforeachcloseditem) {
  struct {
    std::string bytes;
    std::string want;
    std::uint64_t count;
  } cases[] = {
      {"", "", 0},
      {"* only\n; comments\n", "", 0},
      {"&\n&\n&\n", "", 0},
      {"ab\ncd\n&\n", rec("ab", "cd"), 1},
      {"ab\ncd\n", "", 0},
      {"&\nab\ncd\n&\n&\n", rec("ab", "cd"), 1},
      {"ab\n* note\n;x\ncd\n&rest\n", rec("ab", "cd"), 1},
      {"abcdef\n\n&\n", rec("abc", ""), 1},
      {"ab\n  &\n&\n", rec("ab", "  &"), 1},
      {"ab\ncd\n&\nxy\n&\n", rec("ab", "cd") + rec("xy", "cd"), 2},
      {"ab\r\ncd\r\n&\r\n\x1a"
       "ef\r\n&\r\n",
       rec("ab", "cd"), 1},
  };
  for (const auto& c : cases) {
    run got = compilemem(c.bytes);
    EXPECT_EQ(got.r.st, status::ok) << c.bytes;
    EXPECT_EQ(got.r.count, c.count) << c.bytes;
    EXPECT_EQ(got.out, c.want) << c.bytes;
  }
}

TEST(compile, stopsatanoverlongitem) {
  run got = compilemem("ab\ncd\n&\nx\ny\nz\n&\n");
  EXPECT_EQ(got.r.st, status::overlong);
  EXPECT_EQ(got.r.count, 1u);
  EXPECT_EQ(got.out, rec("ab", "cd"));
}

TEST(compile, keepstherecordswrittenbeforeareaderror) {
  std::string bytes = "ab\ncd\n&\nef\n";
  run got = compilemem(bytes, bytes.size() - 1);
  EXPECT_EQ(got.r.st, status::readerr);
  EXPECT_EQ(got.r.count, 1u);
  EXPECT_EQ(got.out, rec("ab", "cd"));
}

// Records enough for many blocks of output, each a number, so that order shows.
std::string manyitems(int n, std::string* want) {
  std::string bytes;
  for (int i = 0; i < n; ++i) {
    std::string k = std::to_string(i % 1000);
    bytes += k + "\n&\n";
    if (want) *want += rec(k, "");
  }
  return bytes;
}

TEST(compile, givesmanyrecordsinorder) {
  std::string want;
  run got = compilemem(manyitems(200000, &want));
  EXPECT_EQ(got.r.st, status::ok);
  EXPECT_EQ(got.r.count, 200000u);
  EXPECT_EQ(got.out, want);
}

// Takes the first writes whole, then fails.
class failsink final : public sink {
 public:
  explicit failsink(int good) : good_(good) {}
  bool write(const unsigned char* p, std::size_t n) override {
    if (good_-- <= 0) return false;
    bytes.append(reinterpret_cast<const char*>(p), n);
    return true;
  }
  std::string bytes;

 private:
  int good_;
};

TEST(compile, stopsatafailedwrite) {
  std::string want;
  const std::string bytes = manyitems(200000, &want);
  for (int good : {0, 1, 3}) {
    memsource in(bytes);
    failsink out(good);
    direct h(out);
    unsigned char r[8] = {};
    EXPECT_EQ(compile(in, h, twopass, r, defaultworkspace()).st, status::writeerr) << good;
    EXPECT_EQ(want.compare(0, out.bytes.size(), out.bytes), 0) << "not the first records";
    EXPECT_EQ(out.bytes.empty(), good == 0);
  }
  memsource small("ab\n&\n");
  failsink none(0);
  direct h(none);
  unsigned char r[8] = {};
  EXPECT_EQ(compile(small, h, twopass, r, defaultworkspace()).st, status::writeerr);
}

}  // namespace

// The facts of each line, worked out byte by byte from the bytes alone.
std::vector<linefacts> modelfacts(std::string_view bytes) {
  std::vector<linefacts> got;
  linefacts f;
  bool started = false;
  bytes = bytes.substr(0, bytes.find('\x1a'));
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    char c = bytes[i];
    if (c == '\n') {
      got.push_back(f);
      f = {};
      started = false;
      continue;
    }
    started = true;
    if (c != '\r') {
      ++f.len;
      if (c == '\0' && f.nul == 0) f.nul = f.len;
      continue;
    }
    std::size_t j = bytes.find_first_not_of('\r', i);
    if (j != std::string_view::npos && bytes[j] == '\n') continue;  // before the line feed
    f.cr = f.cr ? f.cr : f.len + 1;
    ++f.crs;
  }
  f.lf = false;
  if (started) got.push_back(f);
  return got;
}

std::vector<linefacts> readfacts(std::string_view bytes, std::size_t step) {
  stepsource in(bytes, stepsource::npos, step);
  splitter ln(in, defaultworkspace().in, true);
  std::vector<linefacts> got;
  std::string_view text;
  while (ln.next(text) == splitter::got::line) got.push_back(ln.facts(text));
  return got;
}

bool operator==(const linefacts& a, const linefacts& b) {
  return a.len == b.len && a.nul == b.nul && a.cr == b.cr && a.crs == b.crs && a.lf == b.lf;
}

void PrintTo(const linefacts& f, std::ostream* os) {
  *os << "{len " << f.len << " nul " << f.nul << " cr " << f.cr << "x" << f.crs << " lf " << f.lf
      << "}";
}

TEST(splitter, tellsthefactsofeachline) {
  struct {
    std::string bytes;
    std::vector<linefacts> want;
  } cases[] = {
      {"ab\r\ncd", {{2, 0, 0, 0, true}, {2, 0, 0, 0, false}}},
      {"a\0b\rc\r\r\n"s, {{4, 2, 4, 1, true}}},
      {"\r1\r2\r", {{2, 0, 1, 3, false}}},
      {std::string(200, 'x') + "\n\x1a"
                               "zz",
       {{200, 0, 0, 0, true}}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(modelfacts(c.bytes), c.want) << testing::PrintToString(c.bytes);
    for (std::size_t step : {std::size_t{1}, std::size_t{1} << 20})
      EXPECT_EQ(readfacts(c.bytes, step), c.want) << testing::PrintToString(c.bytes);
  }
  // Plain lines split ahead, odd ones read slowly, and lines across blocks, in whole blocks and
  // in odd pieces.
  std::mt19937 gen(11);
  for (int file = 0; file < 20; ++file) {
    std::string bytes;
    while (bytes.size() < 200000u) {
      std::size_t len = gen() % 8 == 0 ? gen() % 300 : gen() % 40;
      for (std::size_t i = 0; i < len; ++i) {
        int pick = static_cast<int>(gen() % 2000);
        bytes += pick >= file ? static_cast<char>('a' + pick % 26) : "\r\0"[pick % 2];
      }
      bytes += gen() % 2 ? "\r\n" : "\n";
    }
    for (std::size_t step : {std::size_t{1} << 20, std::size_t{4093}})
      EXPECT_EQ(readfacts(bytes, step), modelfacts(bytes)) << "file " << file;
  }
}

// Notes what the loop shows, and the price as the working record holds it then.
class notes final : public observer {
 public:
  void line(const seenline& l, const unsigned char* rec) override {
    static const char* const kinds[] = {"term", "comment", "data"};
    seen += std::to_string(l.nr) + " " + kinds[l.k] + " " + std::to_string(l.slot) +
            (l.closes ? " closes" : "") + (l.beyond ? " beyond" : "") + " [" + std::string(l.text) +
            "] " + std::to_string(pricea(rec)) + "\n";
  }
  void end(bool open) override { seen += open ? "end open\n" : "end\n"; }
  static std::uint32_t pricea(const unsigned char* rec) {
    return decodefixed32(rec + shippers::pricea.off);
  }
  std::string seen;
};

TEST(observe, showseachlineasitishandled) {
  shippers ship;
  notes n;
  memsource in("&\nPost\n* c\n1\n&\nX\n");
  result r = observe(in, defaultworkspace().in, shipperspass, ship.bytes.data(), n);
  EXPECT_EQ(r.st, status::ok);
  EXPECT_EQ(r.count, 1u);
  EXPECT_EQ(n.seen,
            "1 term 0 [&] 0\n"
            "2 data 0 [Post] 0\n"
            "3 comment 0 [* c] 0\n"
            "4 data 1 [1] 1065353216\n"  // 1.0f, as the slot has just stored it
            "5 term 0 closes [&] 1065353216\n"
            "6 data 0 [X] 1065353216\n"
            "end open\n");
  // Past the line where compile stops, the loop reads on: the rest of that item fills nothing,
  // the items after it fill the record, and none is written or counted.
  memsource six("Post\n1\n2\n3\n4\n5\n6\n&\nQ\n2\n&\n");
  notes m;
  r = observe(six, defaultworkspace().in, shipperspass, ship.bytes.data(), m);
  EXPECT_EQ(r.st, status::overlong);
  EXPECT_EQ(r.count, 0u);
  EXPECT_EQ(m.seen.substr(m.seen.find("\n6 ") + 1),
            "6 data 5 [5] 1065353216\n"
            "7 data 6 beyond [6] 1065353216\n"
            "8 term 0 closes beyond [&] 1065353216\n"
            "9 data 0 beyond [Q] 1065353216\n"
            "10 data 1 beyond [2] 1073741824\n"  // 2.0f
            "11 term 0 closes beyond [&] 1073741824\n"
            "end\n");
}

}  // namespace varnook
