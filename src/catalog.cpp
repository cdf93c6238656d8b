// CATALOG.CTL: an item is a category, a description, a price, a weight and up to six notes.
#include <cstring>

#include "passes.h"

namespace {

constexpr slot slots[] = {
    {conv::text, products::catagory}, {conv::text, products::desc},
    {conv::real, products::price},    {conv::real, products::weight},
    {conv::text, products::note(0)},  {conv::text, products::note(1)},
    {conv::text, products::note(2)},  {conv::text, products::note(3)},
    {conv::text, products::note(4)},  {conv::text, products::note(5)},
};
static_assert(std::size(slots) == 4 + products::notecount);

// Only the notes are renewed: other fields keep the previous item's values until set.
void renew(unsigned char* rec, std::uint64_t written) {
  std::memset(rec + products::notes.off, 0, products::notes.width);
  encodefixed16(rec + products::itemnr.off, static_cast<std::uint16_t>(written + 1));
}

}  // namespace

const pass catalogpass = {
    "CATALOG.CTL",
    "VARNOOK.CAT",
    products::size,
    slots,
    "ERROR! you have an item that is more than 10 lines long in CATALOG.CTL\n",
    products::desc,
    renew,
};
