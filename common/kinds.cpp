/*
 * One constant table ties each record type to its compile pass, field names and message wording.
 * The lookups scan it by tag, by extension or by control file name, and return a pointer into it
 * or null.
 */
#include "common/kinds.h"

#include "core/names.h"
#include "core/passes.h"

namespace varnook {

namespace {

// Names go by position: name i labels slot i of the pass, so a change to the pass's targets needs
// the same change here.
constexpr std::string_view catnames[] = {"catagory", "desc",  "price", "weight", "note0",
                                         "note1",    "note2", "note3", "note4",  "note5"};
constexpr std::string_view paynames[] = {"paymethod", "clearbd", "cardfmt", "creditlimit",
                                         "cardfee"};
constexpr std::string_view shpnames[] = {"method", "pricea", "weighta", "priceb", "weightb"};

}  // namespace

const kind kinds[3] = {
    {"cat", "products", catalogpass, catnames, products::itemnr, 4,
     "catagory, desc, price, weight, then up to six notes", "item"},
    {"pay", "paymethods", paymethpass, paynames, std::nullopt, 5,
     "paymethod, clearbd, cardfmt, creditlimit, cardfee", "record"},
    {"shp", "shippers", shipperspass, shpnames, std::nullopt, 5,
     "method, pricea, weighta, priceb, weightb", "record"},
};

const kind* bytag(std::string_view tag) {
  for (const kind& k : kinds)
    if (k.tag == tag) return &k;
  return nullptr;
}

namespace {

std::string_view basename(std::string_view path) {
  // Without a separator find_last_of gives npos, and npos + 1 wraps to 0, which keeps the whole
  // path.
  return path.substr(path.find_last_of("/\\") + 1);
}

}  // namespace

std::string_view extension(std::string_view path) {
  std::string_view base = basename(path);
  // Searched in the last part only, so the dot of cat.d/VARNOOK is not taken for an extension.
  std::size_t dot = base.find_last_of('.');
  return dot == std::string_view::npos ? std::string_view() : base.substr(dot + 1);
}

const kind* byname(std::string_view path) {
  for (const kind& k : kinds)
    if (samename(extension(path), k.tag)) return &k;
  return nullptr;
}

const kind* byctl(std::string_view path) {
  for (const kind& k : kinds)
    if (samename(basename(path), k.compilepass.ctl)) return &k;
  return nullptr;
}

}  // namespace varnook
