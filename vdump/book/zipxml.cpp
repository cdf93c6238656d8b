#include "vdump/book/zipxml.h"

#include "vdump/book/read.h"

namespace varnook {

// The name without its namespace prefix: row for x:row.
std::string_view local(const XML_Char* name) {
  const std::string_view n(name);
  const std::size_t colon = n.rfind(':');
  return colon == std::string_view::npos ? n : n.substr(colon + 1);
}

// The value of the attribute of local name want, or null.
const XML_Char* attr(attrs a, std::string_view want) {
  for (; a && *a; a += 2)
    if (local(a[0]) == want) return a[1];
  return nullptr;
}

// Reads a part whole: why not, or empty. A part that is not there is read as empty if it may
// be missing.
std::string readpart(const book& b, const std::string& part, bool needed, xmlpart& x) {
  if (!b.has(part)) return needed ? "it is no workbook: it has no part " + part : "";
  if (std::string why = x.open(b, part, largestpart); !why.empty()) return why;
  return x.all();
}

}  // namespace varnook
