/*
 * Turns a header name into a slot of a kind in two steps: the table may swap an operator's word
 * for a field name, then the kind's own names are searched for the result.
 */
#include "vdump/alias.h"

#include "core/names.h"

namespace varnook {

namespace {

constexpr alias words[] = {
    {"cat", "category", "catagory"},
    {"cat", "description", "desc"},
    {"cat", "note 0", "note0"},
    {"cat", "note 1", "note1"},
    {"cat", "note 2", "note2"},
    {"cat", "note 3", "note3"},
    {"cat", "note 4", "note4"},
    {"cat", "note 5", "note5"},
    {"pay", "payment method", "paymethod"},
    {"pay", "card format", "cardfmt"},
    {"pay", "credit limit", "creditlimit"},
    {"pay", "card fee", "cardfee"},
    {"shp", "shipping method", "method"},
    {"shp", "price a", "pricea"},
    {"shp", "weight a", "weighta"},
    {"shp", "price b", "priceb"},
    {"shp", "weight b", "weightb"},
};

}  // namespace

const std::span<const alias> aliases = words;

std::size_t fieldnamed(const kind& k, std::string_view name) {
  std::string_view field = name;
  // There is no break, so if a word had two rows for one kind the later would win. A name with no
  // row is searched for as it came.
  for (const alias& a : aliases)
    if (a.kindtag == k.tag && samename(name, a.word)) field = a.field;
  std::size_t j = 0;
  while (j < k.names.size() && !samename(field, k.names[j])) ++j;
  return j;
}

}  // namespace varnook
