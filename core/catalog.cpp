// CATALOG.CTL: an item is a category, a description, a price, a weight and up to six notes.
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

}  // namespace

const pass catalogpass = {
    "CATALOG.CTL",
    "VARNOOK.CAT",
    products::size,
    targets,
    "ERROR! you have an item that is more than 10 lines long in CATALOG.CTL\n",
    &products::desc,
    0x3F0,  // only the notes are renewed: the other fields keep the previous item's values
    &products::itemnr,
};

}  // namespace varnook
