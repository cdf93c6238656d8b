// The three compile passes, in the order in which they run.
#pragma once

#include "core/pass.h"

namespace varnook {

extern const pass catalogpass;   // CATALOG.CTL to VARNOOK.CAT
extern const pass paymethpass;   // PAYMETH.CTL to VARNOOK.PAY
extern const pass shipperspass;  // SHIPPERS.CTL to VARNOOK.SHP

}  // namespace varnook
