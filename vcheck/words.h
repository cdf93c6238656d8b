// The words of vcheck's messages for the parts of a control file, as an operator knows them.
#pragma once

#include <cstddef>
#include <string>

#include "common/kinds.h"

namespace varnook {

// The field that slot s of kind k fills, as messages name it: what it holds, and the record's
// name for it in brackets where that differs: "category (catagory)", "card fee (cardfee)",
// "price".
std::string fieldname(const kind& k, std::size_t s);

// What slot s of kind k holds, alone: "category", "card fee".
std::string fieldword(const kind& k, std::size_t s);

// One of k's items or records, with its article: "an item", "a record".
std::string an(const kind& k);

}  // namespace varnook
