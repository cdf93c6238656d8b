/*
 * Appends control-file text to the caller's string, as CRLF-ended lines closed record by record
 * with "&". The three public generators share the word tables and the small line writers, and draw
 * their choices from the caller's rng, so an added or dropped draw changes everything after it. A
 * large file can be built in stretches by keeping the same rng and passing the next record number
 * as first: only a stretch from 0 writes the heading comments.
 */
#include "tests/support/shop.h"

#include <array>
#include <string_view>

namespace varnook {

namespace {

constexpr std::array<std::string_view, 12> categories = {
    "Yarn",    "Needles", "Hooks",   "Patterns", "Fabric", "Thread",
    "Buttons", "Beads",   "Notions", "Kits",     "Books",  "Gift vouchers"};
constexpr std::array<std::string_view, 10> adjectives = {"Merino", "Alpaca", "Cotton",  "Bamboo",
                                                         "Linen",  "Silk",   "Organic", "Hand-dyed",
                                                         "Chunky", "Fine"};
constexpr std::array<std::string_view, 10> things = {
    "wool skein",      "knitting needles",  "crochet hook set", "sweater pattern",
    "quilting fabric", "embroidery thread", "wooden buttons",   "glass beads",
    "sewing kit",      "tapestry frame"};
constexpr std::array<std::string_view, 8> sizes = {"50 g",        "100 g", "4 mm pair",  "set of 8",
                                                   "1 m x 1.5 m", "25 m",  "pack of 12", "A4"};
constexpr std::array<std::string_view, 10> colours = {
    "forest green", "natural cream", "midnight blue", "rust",  "charcoal",
    "rose",         "mustard",       "heather grey",  "ocean", "undyed"};
// No entry may start with "&", "*" or ";", or it would be read as the end of the item or as a
// comment instead of a note.
constexpr std::array<std::string_view, 12> notes = {"Machine washable at 30 degrees.",
                                                    "Dye lot may vary slightly.",
                                                    "Soft, warm and light.",
                                                    "Length 35 cm.",
                                                    "Sizes 2.5 mm to 6 mm.",
                                                    "Interchangeable cables of 60, 80 and 100 cm.",
                                                    "Zippered case included.",
                                                    "Sizes S to XXL.",
                                                    "Made in a small mill in the valley.",
                                                    "Not suitable for children under 3 years.",
                                                    "Pattern in English and French.",
                                                    "Limited stock: reorder takes six weeks."};

template <std::size_t n>
std::string_view pick(rng& r, const std::array<std::string_view, n>& a) {
  // One draw whatever the table's length, so a longer table changes which entry comes out but does
  // not shift later draws. The array must not be empty, since below divides by n.
  return a[r.below(n)];
}

void line(std::string& out, std::string_view text) {
  out += text;
  out += "\r\n";
}

// A price as operators write it: "12.50", "0.5", "1999", "6.95".
void price(std::string& out, rng& r) {
  // One price in four ranges up to 1999, the rest stay below 100.
  std::uint32_t units = r.below(4) == 0 ? r.below(2000) : r.below(100);
  switch (r.below(4)) {
    case 0:
      out += std::to_string(units);
      break;
    case 1:
      out += std::to_string(units) + "." + std::to_string(r.below(10));
      break;
    default: {
      std::uint32_t cents = r.below(100);
      // The padding keeps cents below 10 in the second decimal place: 12 units and 5 cents give
      // "12.05", not "12.5".
      out += std::to_string(units) + (cents < 10 ? ".0" : ".") + std::to_string(cents);
    }
  }
  out += "\r\n";
}

// A line long enough to be cut: len characters of repeated words.
void longline(std::string& out, std::size_t len) {
  static constexpr std::string_view words = "long description of a hand-made item ";
  // The trailing space in words keeps the repeats apart when the index wraps round; len does not
  // count the line end.
  for (std::size_t i = 0; i < len; ++i) out += words[i % words.size()];
  out += "\r\n";
}

}  // namespace

void gencatalog(std::string& out, rng& r, std::uint64_t first, std::uint64_t n) {
  if (first == 0) {
    line(out, "; Catalog of the Old Mill craft shop.");
    line(out, "; Each item: category, description, price, weight (lb), then up to six notes.");
    line(out, "; Close every item with a line that starts with \"&\".");
  }
  for (std::uint64_t i = first; i < first + n; ++i) {
    std::string_view cat = pick(r, categories);
    if (r.below(40) == 0) line(out, "* ---- " + std::string(cat) + " ----");
    line(out, cat);
    // Chosen by item number, not by a draw: items 1000, 251000 and so on get 100000 to 199999
    // characters. The rarer random case starts at 80, the first length beyond the 79 characters
    // kept of a line.
    if (i % 250000 == 1000)  // a few lines far longer than a read block
      longline(out, 100000 + r.below(100000));
    else if (r.below(5000) == 0)
      longline(out, 80 + r.below(400));
    else
      line(out, std::string(pick(r, adjectives)) + " " + std::string(pick(r, things)) + ", " +
                    std::string(pick(r, sizes)) + ", " + std::string(pick(r, colours)));
    price(out, r);
    // Unlike in price, a single digit is not padded: 7 gives "0.7" and 70 gives "0.70".
    out += "0." + std::to_string(r.below(100)) + "\r\n";
    // At most six notes, as many as a catalog record has room for: 61 bytes each from offset 82 to
    // the price at 448. The comment line between notes takes up no slot.
    for (std::uint32_t k = 0, nn = r.below(7); k < nn; ++k) {
      if (r.below(30) == 0) line(out, "; checked by the buyer");
      line(out, pick(r, notes));
    }
    line(out, "&");
  }
}

void genpaymeth(std::string& out, rng& r, std::uint64_t first, std::uint64_t n) {
  if (first == 0) {
    line(out, "; Payment methods accepted by the Old Mill craft shop.");
    line(out, "; Each record: name, clearing board code, card number format, credit limit, fee.");
  }
  for (std::uint64_t i = first; i < first + n; ++i) {
    line(out, "Card scheme " + std::to_string(i + 1));
    line(out, std::to_string(r.below(100)));
    line(out, r.below(3) == 0 ? "#### ###### #####" : "#### #### #### ####");
    // Limits run from 500.00 to 10000.00 in steps of 500.
    out += std::to_string(500 * (1 + r.below(20))) + ".00\r\n";
    price(out, r);
    line(out, "&");
  }
}

void genshippers(std::string& out, rng& r, std::uint64_t first, std::uint64_t n) {
  if (first == 0) {
    line(out, "; Shipping methods of the Old Mill craft shop.");
    line(out, "; Each record: name, price A, weight A (lb), price B, weight B (lb).");
  }
  // Each price is followed by its own weight here, whereas the compiled record holds both prices
  // before both weights.
  for (std::uint64_t i = first; i < first + n; ++i) {
    line(out, "Courier zone " + std::to_string(i + 1));
    price(out, r);
    line(out, std::to_string(1 + r.below(10)));
    price(out, r);
    // Weight A is 1 to 10 and weight B 10 to 99, so B is never the lighter, though the two can
    // both be 10.
    line(out, std::to_string(10 + r.below(90)));
    line(out, "&");
  }
}

}  // namespace varnook
