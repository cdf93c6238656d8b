#include "vcheck/standin.h"

#include <algorithm>
#include <iterator>

namespace varnook {

namespace {

struct pair {
  long cp;
  std::string_view text;
};

// Signs and letters that code page 437 lacks, by code point; the letters of Latin-1 as their
// decompositions give them, the accent dropped.
constexpr pair signs[] = {
    {0x00A6, "|"},   {0x00A9, "(c)"}, {0x00AE, "(R)"}, {0x00B4, "'"},  {0x00B8, ","},
    {0x00BE, "3/4"}, {0x00C0, "A"},   {0x00C1, "A"},   {0x00C2, "A"},  {0x00C3, "A"},
    {0x00C8, "E"},   {0x00CA, "E"},   {0x00CB, "E"},   {0x00CC, "I"},  {0x00CD, "I"},
    {0x00CE, "I"},   {0x00CF, "I"},   {0x00D0, "D"},   {0x00D2, "O"},  {0x00D3, "O"},
    {0x00D4, "O"},   {0x00D5, "O"},   {0x00D7, "x"},   {0x00D8, "O"},  {0x00D9, "U"},
    {0x00DA, "U"},   {0x00DB, "U"},   {0x00DD, "Y"},   {0x00DE, "Th"}, {0x00E3, "a"},
    {0x00F0, "d"},   {0x00F5, "o"},   {0x00F8, "o"},   {0x00FD, "y"},  {0x00FE, "th"},
    {0x02C6, "^"},   {0x02DC, "~"},   {0x2002, " "},   {0x2003, " "},  {0x2009, " "},
    {0x2010, "-"},   {0x2011, "-"},   {0x2012, "-"},   {0x2013, "-"},  {0x2014, "-"},
    {0x2015, "-"},   {0x2018, "'"},   {0x2019, "'"},   {0x201A, "'"},  {0x201B, "'"},
    {0x201C, "\""},  {0x201D, "\""},  {0x201E, "\""},  {0x201F, "\""}, {0x2026, "..."},
    {0x202F, " "},   {0x2032, "'"},   {0x2033, "\""},  {0x2039, "<"},  {0x203A, ">"},
    {0x20AC, "EUR"}, {0x2122, "TM"},  {0x2212, "-"},
};

// The letters of Latin Extended-A, U+0100 to U+017F, as their decompositions give them: one
// letter each, but for the five marked '*', in `wide`.
constexpr std::string_view extended =
    "AaAaAaCcCcCcCcDdDdEeEeEeEeEeGgGgGgGgHhHhIiIiIiIiIi**JjKkkLlLlLlLlLlNnNnNn*NnOoOoOo**RrRrRrSs"
    "SsSsSsTtTtTtUuUuUuUuUuUuWwYyYZzZzZzs";
constexpr pair wide[] = {
    {0x0132, "IJ"}, {0x0133, "ij"}, {0x0149, "'n"}, {0x0152, "OE"}, {0x0153, "oe"}};

static_assert(extended.size() == 0x80);
static_assert(std::is_sorted(std::begin(signs), std::end(signs),
                             [](const pair& a, const pair& b) { return a.cp < b.cp; }));

std::string_view find(const pair* from, const pair* to, long cp) {
  const pair* p = std::lower_bound(from, to, cp, [](const pair& x, long c) { return x.cp < c; });
  return p != to && p->cp == cp ? p->text : std::string_view();
}

}  // namespace

std::string_view standin(long cp) {
  if (cp >= 0x100 && cp < 0x180) {
    std::string_view one = extended.substr(static_cast<std::size_t>(cp - 0x100), 1);
    return one != "*" ? one : find(std::begin(wide), std::end(wide), cp);
  }
  return find(std::begin(signs), std::end(signs), cp);
}

}  // namespace varnook
