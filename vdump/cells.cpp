#include "vdump/cells.h"

#include "common/cp437.h"
#include "common/fields.h"
#include "common/walk.h"
#include "core/realbits.h"

namespace varnook {

std::vector<std::string_view> columns(const kind& k) {
  std::vector<std::string_view> names;
  if (k.itemnr) names.emplace_back("itemnr");
  names.insert(names.end(), k.names.begin(), k.names.end());
  return names;
}

std::vector<cell> cells(const kind& k, const unsigned char* rec) {
  std::vector<cell> out;
  if (k.itemnr) out.push_back({"itemnr", std::to_string(itemnr(k, rec)), true});
  for (std::size_t i = 0; i < k.compilepass.targets.size(); ++i) {
    const target& s = k.compilepass.targets[i];
    if (s.how == conv::text) {
      out.push_back({k.names[i], utf8(value(rec, s)), false});
    } else if (s.how == conv::real) {
      const std::uint32_t bits = decodefixed32(rec + s.f.off);
      out.push_back({k.names[i], realcell(bits), !realbits::special(bits)});
    } else {
      out.push_back({k.names[i], value(rec, s), true});
    }
  }
  return out;
}

std::string realcell(std::uint32_t bits) {
  std::string t = realtext(bits);
  static constexpr std::string_view named[][2] = {
      {"+INF", "inf"}, {"-INF", "-inf"}, {"+NAN", "nan"}, {"-NAN", "-nan"}};
  for (const auto& [from, to] : named)
    if (t == from) return std::string(to);
  if (t.starts_with("NAN(")) t.replace(0, 3, "nan");
  return t;
}

}  // namespace varnook
