// Record images for the tests, built from offsets written out here rather than taken from the
// program's record types, so that a wrong offset in the program cannot agree with itself.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/bitcast.h"

namespace varnook {

struct image {
  std::string b;
  explicit image(std::size_t size) : b(size, '\0') {}
  image& text(std::size_t off, std::string_view s) {
    b.replace(off, s.size(), s);
    return *this;
  }
  image& u32(std::size_t off, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) b[off + i] = static_cast<char>(v >> (8 * i));
    return *this;
  }
  image& real(std::size_t off, float v) { return u32(off, bitcast<std::uint32_t>(v)); }
  image& i16(std::size_t off, std::int16_t v) {
    b[off] = static_cast<char>(v & 0xFF);
    b[off + 1] = static_cast<char>((v >> 8) & 0xFF);
    return *this;
  }
};

// A VARNOOK.CAT record: desc 0, catagory 61, note k at 82 + 61k, price 448, weight 452,
// itemnr 456; 458 bytes.
inline image item(std::int16_t nr, std::string_view cat, std::string_view desc, float price,
                  float weight, std::vector<std::string_view> notes = {}) {
  image r(458);
  r.text(0, desc).text(61, cat).real(448, price).real(452, weight).i16(456, nr);
  for (std::size_t k = 0; k < notes.size(); ++k) r.text(82 + 61 * k, notes[k]);
  return r;
}

// A VARNOOK.PAY record: paymethod 0, clearbd 61, cardfmt 63, creditlimit 94, cardfee 98.
inline image payrec(std::string_view name, std::int16_t clearbd, std::string_view fmt, float limit,
                    float fee) {
  image r(102);
  return r.text(0, name).i16(61, clearbd).text(63, fmt).real(94, limit).real(98, fee);
}

// A VARNOOK.SHP record: method 0, pricea 51, priceb 55, weighta 59, weightb 63.
inline image shiprec(std::string_view method, float pricea, float weighta, float priceb,
                     float weightb) {
  image r(67);
  return r.text(0, method).real(51, pricea).real(55, priceb).real(59, weighta).real(63, weightb);
}

// Catalog records whose texts hold every byte a control file can carry in a text (all but the
// line feed, the carriage return and Ctrl-Z), 60 bytes to an item, no text opening with a byte
// that closes the item or makes a comment.
inline std::string everytextbyte() {
  std::string all;
  for (int b = 1; b < 256; ++b)
    if (b != '\n' && b != '\r' && b != 26) all += static_cast<char>(b);
  auto text = [](std::string t) {
    if (t[0] == '&' || t[0] == '*' || t[0] == ';') t[0] = 'x';
    return t;
  };
  std::string bytes;
  for (std::size_t at = 0, nr = 1; at < all.size(); at += 60, ++nr) {
    const std::string t = all.substr(at, 60);
    bytes += item(static_cast<std::int16_t>(nr), text(t.substr(0, 20)), text(t), 1, 2,
                  {text(t), "", text(t.substr(7))})
                 .b;
  }
  return bytes;
}

}  // namespace varnook
