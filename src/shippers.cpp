// SHIPPERS.CTL: a record is a name, then price A, weight A, price B and weight B.
#include "passes.h"

namespace {

// The file gives price A, weight A, price B, weight B; the record holds both prices first.
constexpr slot slots[] = {
    {conv::text, shippers::method},  {conv::real, shippers::pricea},
    {conv::real, shippers::weighta}, {conv::real, shippers::priceb},
    {conv::real, shippers::weightb},
};
static_assert(inreach(slots));

}  // namespace

// Nothing is renewed: every field keeps the previous record's value until set.
const pass shipperspass = {
    "SHIPPERS.CTL",
    "VARNOOK.SHP",
    shippers::size,
    slots,
    "ERROR! Record Too long in SHIPPERS.CTL\n",
    std::nullopt,
    nullptr,
};
