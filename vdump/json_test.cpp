/*
 * Checks the JSON writer against whole expected documents, and the string escaping it relies on
 * against short inputs.
 */
#include "vdump/json.h"

#include <gtest/gtest.h>

#include <string>

#include "core/bitcast.h"
#include "tests/support/dumped.h"
#include "tests/support/image.h"

namespace varnook {

namespace {

TEST(json, givesnumbersasnumbersandtherestasstrings) {
  // Byte 0x82 is é in code page 437 and must come out as UTF-8. The bit patterns are minus
  // infinity and a NaN, which JSON has no numbers for, so they are expected as strings.
  std::string bytes =
      payrec("Caf\x82 \"\\\"", 2, "", 2500, 0.35f).b +
      payrec("", -7, "#", bitcast<float>(0xFF800000u), bitcast<float>(0x7FA00000u)).b;
  EXPECT_EQ(json(kinds[1], bytes, "old/VARNOOK.PAY"),
            "{\n"
            "  \"file\": \"old/VARNOOK.PAY\",\n"
            "  \"kind\": \"pay\",\n"
            "  \"recordsize\": 102,\n"
            "  \"records\": [\n"
            "    {\"paymethod\": \"Caf\u00e9 \\\"\\\\\\\"\", \"clearbd\": 2, \"cardfmt\": \"\", "
            "\"creditlimit\": 2500, \"cardfee\": 0.35},\n"
            "    {\"paymethod\": \"\", \"clearbd\": -7, \"cardfmt\": \"#\", \"creditlimit\": "
            "\"-inf\", \"cardfee\": \"nan(0x7FA00000)\"}\n"
            "  ]\n"
            "}\n");
  // Five bytes are less than one record of 67, so the array stays empty and closes on its own
  // line.
  EXPECT_EQ(json(kinds[2], "short", "x.shp"),
            "{\n  \"file\": \"x.shp\",\n  \"kind\": \"shp\",\n  \"recordsize\": 67,\n"
            "  \"records\": []\n}\n");
}

// The slash and 0x7F pass unchanged, while a lone 0xE9 is not well-formed UTF-8 and is replaced.
TEST(jsonstring, escapeswhatjsonrequires) {
  struct {
    std::string s, want;
  } cases[] = {
      {"plain \u263a", "\"plain \u263a\""},
      {"q\"b\\s/", "\"q\\\"b\\\\s/\""},
      {"\n\t\x1f\x7f", "\"\\u000A\\u0009\\u001F\x7f\""},
      {"bad\xe9.cat", "\"bad\uFFFD.cat\""},
  };
  for (const auto& c : cases) EXPECT_EQ(jsonstring(c.s), c.want) << c.s;
}

}  // namespace

}  // namespace varnook
