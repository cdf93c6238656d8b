// The records of VARNOOK.CAT, VARNOOK.PAY and VARNOOK.SHP, as the shop program reads them:
// byte-packed fields, no gaps, numbers little-endian, the same bytes on every host.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <string_view>

namespace varnook {

// A field of a record: its offset and width in bytes.
struct field {
  std::size_t off, width;
};

// The text of a text field of the record at rec: its bytes up to the first NUL, all of them
// when it has none.
inline std::string_view fieldtext(const unsigned char* rec, field f) {
  const char* at = reinterpret_cast<const char*>(rec + f.off);
  const void* nul = std::memchr(at, 0, f.width);
  return {at, nul ? static_cast<std::size_t>(static_cast<const char*>(nul) - at) : f.width};
}

// True when the fields follow one another with no gap and end exactly at size.
constexpr bool tiles(std::initializer_list<field> fields, std::size_t size) {
  std::size_t at = 0;
  for (field f : fields) {
    if (f.off != at) return false;
    at += f.width;
  }
  return at == size;
}

// One item of the catalog.
struct products {
  static constexpr std::size_t size = 458, notewidth = 61, notecount = 6;
  static constexpr field desc{0, 61}, catagory{61, 21}, notes{82, notewidth*notecount},
      price{448, 4}, weight{452, 4}, itemnr{456, 2};
  static constexpr field note(std::size_t k) { return {notes.off + notewidth * k, notewidth}; }
  std::array<unsigned char, size> bytes{};
};
static_assert(tiles({products::desc, products::catagory, products::notes, products::price,
                     products::weight, products::itemnr},
                    products::size));

// One accepted payment method.
struct paymethods {
  static constexpr std::size_t size = 102;
  static constexpr field paymethod{0, 61}, clearbd{61, 2}, cardfmt{63, 31}, creditlimit{94, 4},
      cardfee{98, 4};
  std::array<unsigned char, size> bytes{};
};
static_assert(tiles({paymethods::paymethod, paymethods::clearbd, paymethods::cardfmt,
                     paymethods::creditlimit, paymethods::cardfee},
                    paymethods::size));

// One shipping method.
struct shippers {
  static constexpr std::size_t size = 67;
  static constexpr field method{0, 51}, pricea{51, 4}, priceb{55, 4}, weighta{59, 4},
      weightb{63, 4};
  std::array<unsigned char, size> bytes{};
};
static_assert(tiles({shippers::method, shippers::pricea, shippers::priceb, shippers::weighta,
                     shippers::weightb},
                    shippers::size));

// Stores v at p as 2 bytes, least significant first.
inline void encodefixed16(unsigned char* p, std::uint16_t v) {
  p[0] = static_cast<unsigned char>(v);
  p[1] = static_cast<unsigned char>(v >> 8);
}

// Stores v at p as 4 bytes, least significant first.
inline void encodefixed32(unsigned char* p, std::uint32_t v) {
  p[0] = static_cast<unsigned char>(v);
  p[1] = static_cast<unsigned char>(v >> 8);
  p[2] = static_cast<unsigned char>(v >> 16);
  p[3] = static_cast<unsigned char>(v >> 24);
}

// The 2 bytes at p, least significant first.
inline std::uint16_t decodefixed16(const unsigned char* p) {
  return static_cast<std::uint16_t>(p[0] | p[1] << 8);
}

// The 4 bytes at p, least significant first.
inline std::uint32_t decodefixed32(const unsigned char* p) {
  return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
         static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

}  // namespace varnook
