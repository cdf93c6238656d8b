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

namespace {

void putint(std::string& out, std::int16_t v) {
  char digits[8];
  out.append(digits, std::to_chars(digits, digits + sizeof digits, v).ptr);
}

}  // namespace

rowcells::rowcells(const kind& k, spelling s) : k_(k), s_(s) {
  for (std::size_t i = 0; i < columns(k).size(); ++i) number_.push_back(false);
  start_.resize(number_.size() + 1);
  wide_.resize(number_.size());
}

void rowcells::fill(const unsigned char* rec) {
  buf_.clear();
  std::size_t c = 0;
  if (k_.itemnr) {
    putint(buf_, itemnr(k_, rec));
    number_[c] = true;
    wide_[c] = buf_.size();
    start_[++c] = buf_.size();
  }
  for (const target& s : k_.compilepass.targets) {
    const unsigned char* at = rec + s.f.off;
    if (s.how == conv::text) {
      const unsigned char* end = std::find(at, at + s.f.width, 0);
      pututf8(buf_, std::string_view(reinterpret_cast<const char*>(at),
                                     static_cast<std::size_t>(end - at)));
      number_[c] = false;
      wide_[c] = static_cast<std::size_t>(end - at);
      start_[++c] = buf_.size();
      continue;
    } else if (s.how == conv::real) {
      const std::uint32_t bits = decodefixed32(at);
      if (s_ == spelling::data) {
        putrealcell(buf_, bits);
        number_[c] = !realbits::special(bits);
      } else {
        buf_ += realtext(bits);
        number_[c] = true;
      }
    } else {
      putint(buf_, static_cast<std::int16_t>(decodefixed16(at)));
      number_[c] = true;
    }
    wide_[c] = buf_.size() - start_[c];
    start_[++c] = buf_.size();
  }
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
