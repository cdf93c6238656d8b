#include "vcheck/words.h"

#include <string_view>

namespace varnook {

namespace {

// What each slot holds, of the catalog, the payment methods and the shippers.
constexpr std::string_view catwords[] = {"category", "description", "price",  "weight", "note 1",
                                         "note 2",   "note 3",      "note 4", "note 5", "note 6"};
constexpr std::string_view paywords[] = {"payment method", "clearbd", "card format", "credit limit",
                                         "card fee"};
constexpr std::string_view shpwords[] = {"method", "first price", "first weight", "second price",
                                         "second weight"};

// The words of k's slots, told by its tag.
const std::string_view* words(const kind& k) {
  return k.tag == "cat" ? catwords : k.tag == "pay" ? paywords : shpwords;
}

}  // namespace

std::string fieldword(const kind& k, std::size_t s) { return std::string(words(k)[s]); }

std::string fieldname(const kind& k, std::size_t s) {
  std::string_view said = words(k)[s], name = k.names[s];
  std::string n(said);
  if (said != name) (n += " (") += std::string(name) + ")";
  return n;
}

std::string an(const kind& k) { return (k.entry[0] == 'i' ? "an " : "a ") + std::string(k.entry); }

}  // namespace varnook
