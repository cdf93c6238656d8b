/*
 * Turns the fields of a compiled record into text, with eachcell walking the fields and the code
 * here keeping or spelling what it gives. cells runs a rowcells for one record and pairs its cells
 * by index with columns, so both must keep the same order.
 */
#include "vdump/cells.h"

#include <charconv>
#include <cstdio>

#include "common/cp437.h"
#include "common/fields.h"
#include "common/realchars.h"
#include "common/walk.h"
#include "core/bitcast.h"
#include "core/realbits.h"

namespace varnook {

rowcells::rowcells(const kind& k, spelling s) : k_(k), s_(s) {
  for (std::size_t i = 0; i < columns(k).size(); ++i) number_.push_back(false);
  start_.resize(number_.size() + 1);
  wide_.resize(number_.size());
}

// Cell i ends where cell i + 1 starts, and start_[0] stays 0. An itemnr 7 and then the bytes
// Caf\x82 make 7Café, with starts 0, 1 and 6 but widths 1 and 4, as é is two bytes of UTF-8.
void rowcells::fill(const unsigned char* rec) {
  buf_.clear();
  eachcell(
      k_, rec, s_,
      [&](std::size_t i, std::string_view bytes) {
        pututf8(buf_, bytes);
        number_[i] = false;
        wide_[i] = bytes.size();
        start_[i + 1] = buf_.size();
      },
      [&](std::size_t i, std::string_view chars, bool number) {
        buf_ += chars;
        number_[i] = number;
        wide_[i] = chars.size();
        start_[i + 1] = buf_.size();
      });
}

char* putreal(char* out, std::uint32_t bits, spelling s) {
  if (!realbits::special(bits)) return putrealchars(out, bitcast<float>(bits));
  const std::string name = s == spelling::table ? realtext(bits) : realcell(bits);
  return std::copy(name.begin(), name.end(), out);
}

std::vector<std::string_view> columns(const kind& k) {
  std::vector<std::string_view> names;
  if (k.itemnr) names.emplace_back("itemnr");
  names.insert(names.end(), k.names.begin(), k.names.end());
  return names;
}

std::vector<cell> cells(const kind& k, const unsigned char* rec) {
  rowcells row(k, spelling::data);
  row.fill(rec);
  const std::vector<std::string_view> names = columns(k);
  std::vector<cell> out;
  for (std::size_t i = 0; i < row.size(); ++i)
    out.push_back({names[i], std::string(row.text(i)), row.number(i)});
  return out;
}

void putrealcell(std::string& out, std::uint32_t bits) {
  const bool minus = bits & realbits::sign;
  // oddnan is asked before isnan, which holds for those NaNs too and would lose their bits:
  // 0x7FA00001 must give nan(0x7FA00001), not nan.
  if (realbits::isinf(bits)) {
    out += minus ? "-inf" : "inf";
  } else if (oddnan(bits)) {
    char hex[24];
    std::snprintf(hex, sizeof hex, "nan(0x%08X)", static_cast<unsigned>(bits));
    out += hex;
  } else if (realbits::isnan(bits)) {
    out += minus ? "-nan" : "nan";
  } else {
    out += realchars(bitcast<float>(bits));
  }
}

std::string realcell(std::uint32_t bits) {
  std::string t;
  putrealcell(t, bits);
  return t;
}

}  // namespace varnook
