#include "common/args.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace varnook {

namespace {

// A program's own option -v takes a value in either form; what it gets, and where the scan
// stops, is what the programs' parsers build on.
TEST(args, handsaprogramitsownoptionsandtheirvalues) {
  struct {
    std::vector<std::string> args;
    std::vector<std::string> values, files;
    std::string error;
  } cases[] = {
      {{"-v", "x", "a"}, {"x"}, {"a"}, ""},
      {{"-v=x", "-v"}, {"x", ""}, {}, ""},
      {{"--", "-v", "-"}, {}, {"-v", "-"}, ""},
      {{"-v", "stop", "-v", "y"}, {"stop"}, {}, "stopped"},
      {{"a", "-w", "b"}, {}, {"a"}, "unknown option -w"},
  };
  for (const auto& c : cases) {
    arguments o;
    std::vector<std::string> values;
    scan(c.args, o, [&](const std::string& a, const optionvalue& value) {
      if (a != "-v" && !a.starts_with("-v=")) return false;
      values.push_back(value("-v"));
      if (values.back() == "stop") o.error = "stopped";
      return true;
    });
    EXPECT_EQ(values, c.values) << c.args[0];
    EXPECT_EQ(o.files, c.files) << c.args[0];
    EXPECT_EQ(o.error, c.error) << c.args[0];
  }
}

}  // namespace

}  // namespace varnook
