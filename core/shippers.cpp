// SHIPPERS.CTL: a record is a name, then price A, weight A, price B and weight B.
#include "core/passes.h"

namespace varnook {

namespace {

// The file gives price A, weight A, price B, weight B; the record holds both prices first.
constexpr target targets[] = {
    {conv::text, shippers::method},  {conv::real, shippers::pricea},
    {conv::real, shippers::weighta}, {conv::real, shippers::priceb},
    {conv::real, shippers::weightb},
};
static_assert(textsreadable(targets));

}  // namespace

// Nothing is renewed: every field keeps the previous record's value until set.
const pass shipperspass = {
    "SHIPPERS.CTL",
    "VARNOOK.SHP",
    shippers::size,
    targets,
    "ERROR! Record Too long in SHIPPERS.CTL\n",
    nullptr,
    0,
    nullptr,
};

}  // namespace varnook
