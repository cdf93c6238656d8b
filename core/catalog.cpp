// CATALOG.CTL: an item is a category, a description, a price, a weight and up to six notes.
#include <cstring>

#include "core/passes.h"

namespace varnook {

namespace {

constexpr target targets[] = {
    {conv::text, products::catagory}, {conv::text, products::desc},
    {conv::real, products::price},    {conv::real, products::weight},
    {conv::text, products::note(0)},  {conv::text, products::note(1)},
    {conv::text, products::note(2)},  {conv::text, products::note(3)},
    {conv::text, products::note(4)},  {conv::text, products::note(5)},
};
static_assert(std::size(targets) == 4 + products::notecount);
static_assert(textsreadable(targets));

// Only the notes are renewed: other fields keep the previous item's values until set. A text
// field holds its text and NUL bytes only, so after the first clear a note that starts with a
// NUL is clear already.
void prepare(unsigned char* rec, std::uint64_t written) {
  for (std::size_t k = 0; k < products::notecount; ++k) {
    field f = products::note(k);
    if (written == 0 || rec[f.off] != 0) std::memset(rec + f.off, 0, f.width);
  }
  encodefixed16(rec + products::itemnr.off, static_cast<std::uint16_t>(written + 1));
}

}  // namespace

const pass catalogpass = {
    "CATALOG.CTL",
    "VARNOOK.CAT",
    products::size,
    targets,
    "ERROR! you have an item that is more than 10 lines long in CATALOG.CTL\n",
    &products::desc,
    prepare,
};

}  // namespace varnook
