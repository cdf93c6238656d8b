// PAYMETH.CTL: a record is a name, a clearing code, a card format, a credit limit and a fee.
#include "core/passes.h"

namespace varnook {

namespace {

constexpr target targets[] = {
    {conv::text, paymethods::paymethod}, {conv::integer, paymethods::clearbd},
    {conv::text, paymethods::cardfmt},   {conv::real, paymethods::creditlimit},
    {conv::real, paymethods::cardfee},
};
static_assert(textsreadable(targets));

}  // namespace

// Nothing is renewed: every field keeps the previous record's value until set.
const pass paymethpass = {
    "PAYMETH.CTL",
    "VARNOOK.PAY",
    paymethods::size,
    targets,
    "ERROR! Record too long in PAYMETH.CTL\n",
    nullptr,
    0,
    nullptr,
};

}  // namespace varnook
