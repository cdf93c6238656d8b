// How nearestlong finds the nearest real: w, shifted to fill 64 bits, times a power of ten cut to
// its top 64 bits gives a 128-bit product a little below the value times a power of two, by less
// than 2^64 of its units. The real's significand and last bit stand at bit 103 or above, so the
// product names the real unless the value lies within that distance of a midpoint between two
// reals, which happens for about one text in 2^38; then the value is compared with the midpoint
// exactly, in big integers. Only integers of 32 and 64 bits are multiplied, and no floating
// point is used.
#include "core/nearest.h"

#include <bit>
#include <cstddef>
#include <cstdint>

#include "core/realbits.h"

namespace varnook {
namespace {

constexpr std::uint32_t five[] = {1,       5,        25,        125,       625,
                                  3125,    15625,    78125,     390625,    1953125,
                                  9765625, 48828125, 244140625, 1220703125};  // 5^0 to 5^13

// A non-negative integer of up to 320 bits: room for the products that cmpmid compares and
// for the long division that makes the powers of ten.
class wide {
 public:
  constexpr explicit wide(std::uint64_t v)
      : d_{static_cast<std::uint32_t>(v), static_cast<std::uint32_t>(v >> 32)} {}
  constexpr void mul(std::uint32_t m) {
    std::uint64_t carry = 0;
    for (auto& x : d_) {
      carry += std::uint64_t{x} * m;
      x = static_cast<std::uint32_t>(carry);
      carry >>= 32;
    }
  }
  constexpr void mulpow5(int n) {
    for (; n >= 13; n -= 13) mul(five[13]);
    mul(five[n]);
  }
  constexpr void shl(int n) {
    auto limbs = static_cast<std::size_t>(n / 32);
    auto bits = static_cast<unsigned>(n % 32);
    for (std::size_t i = size; i-- > 0;) {
      std::uint64_t two = i >= limbs ? std::uint64_t{d_[i - limbs]} << 32 : 0;
      if (i > limbs) two |= d_[i - limbs - 1];
      d_[i] = static_cast<std::uint32_t>(two >> (32 - bits));
    }
  }
  // Subtracts b, which must not exceed this number.
  constexpr void sub(const wide& b) {
    std::uint32_t borrow = 0;
    for (std::size_t i = 0; i < size; ++i) {
      std::uint64_t t = std::uint64_t{d_[i]} - b.d_[i] - borrow;
      d_[i] = static_cast<std::uint32_t>(t);
      borrow = static_cast<std::uint32_t>(t >> 63);
    }
  }
  // The number of bits up to the highest one set.
  constexpr int bits() const {
    for (std::size_t i = size; i-- > 0;)
      if (d_[i]) return static_cast<int>(32 * i + std::bit_width(d_[i]));
    return 0;
  }
  // The 64 bits from bit at up, for at + 64 within the 320.
  constexpr std::uint64_t from(int at) const {
    auto i = static_cast<std::size_t>(at / 32);
    auto bits = static_cast<unsigned>(at % 32);
    std::uint64_t low = d_[i] | std::uint64_t{d_[i + 1]} << 32;
    std::uint64_t above = i + 2 < size ? d_[i + 2] : 0;
    return bits ? low >> bits | above << (64 - bits) : low;
  }
  friend constexpr int cmp(const wide& a, const wide& b) {
    for (std::size_t i = size; i-- > 0;)
      if (a.d_[i] != b.d_[i]) return a.d_[i] < b.d_[i] ? -1 : 1;
    return 0;
  }

 private:
  static constexpr std::size_t size = 10;
  std::uint32_t d_[size];  // least significant first
};

// tens, as the compiler works it out: 5^|q| exactly, then its top 64 bits, or 64 bits of a long
// division for the negative powers.
constexpr powers makepowers() {
  powers t{};
  for (int q = powers::qmin; q <= powers::qmax; ++q) {
    auto i = static_cast<std::size_t>(q - powers::qmin);
    wide p(1);
    p.mulpow5(q < 0 ? -q : q);
    int len = p.bits();
    if (q >= 0) {  // 10^q = 5^q * 2^q: the top 64 bits of 5^q
      p.shl(64);
      t.m[i] = p.from(len);
      t.e[i] = static_cast<std::int16_t>(q + len - 64);
    } else {  // 10^q = 2^q / 5^-q: 64 bits of 2^(len + 63) / 5^-q by long division
      wide r(1);
      r.shl(len - 1);  // below 5^-q, so the first bit of the quotient comes next
      std::uint64_t m = 0;
      for (int k = 0; k < 64; ++k) {
        r.shl(1);
        m <<= 1;
        if (cmp(r, p) >= 0) {
          r.sub(p);
          m |= 1;
        }
      }
      t.m[i] = m;
      t.e[i] = static_cast<std::int16_t>(q - len - 63);
    }
  }
  return t;
}

}  // namespace

constexpr powers tens = makepowers();

namespace {

static_assert(tens.m[-powers::qmin] == std::uint64_t{1} << 63 && tens.e[-powers::qmin] == -63,
              "10^0 is 2^63 * 2^-63");
static_assert(tens.m[1 - powers::qmin] == std::uint64_t{10} << 60 &&
                  tens.e[1 - powers::qmin] == -60,
              "10^1");

// The midpoint s * 2^e between the finite real of bits u and the next one up (infinity past
// the largest).
struct mid {
  std::uint32_t s;
  int e;
};
mid midpoint(std::uint32_t u) {
  std::uint32_t exp = u >> 23, frac = u & 0x7FFFFF;
  return {2 * (exp ? frac | 0x800000 : frac) + 1, static_cast<int>(exp ? exp : 1) - 151};
}

// The sign of w * 10^q minus the midpoint above the real of bits u, worked out exactly.
int cmpmid(std::uint64_t w, int q, std::uint32_t u) {
  auto [s, e] = midpoint(u);
  wide a(w), b(s);  // w * 5^q * 2^q against s * 2^e, or w * 2^q against s * 5^-q * 2^e
  if (q >= 0)
    a.mulpow5(q);
  else
    b.mulpow5(-q);
  if (q > e)
    a.shl(q - e);
  else
    b.shl(e - q);
  return cmp(a, b);
}

// The 128-bit product of a and b, made of four products of 32 by 32 bits.
struct u128 {
  std::uint64_t hi, lo;
};
u128 mul128(std::uint64_t a, std::uint64_t b) {
  constexpr std::uint64_t low = 0xFFFFFFFF;
  std::uint64_t a0 = a & low, a1 = a >> 32, b0 = b & low, b1 = b >> 32;
  std::uint64_t p00 = a0 * b0, p01 = a0 * b1, p10 = a1 * b0, p11 = a1 * b1;
  std::uint64_t cross = (p00 >> 32) + (p01 & low) + (p10 & low);
  return {p11 + (p01 >> 32) + (p10 >> 32) + (cross >> 32), cross << 32 | (p00 & low)};
}

}  // namespace

std::uint32_t nearestlong(std::uint64_t w, std::int64_t q) {
  constexpr std::uint32_t inf = realbits::inf;
  if (w == 0 || q < powers::qmin) return 0;  // below 10^-46, under half the least subnormal
  if (q > powers::qmax) return inf;          // at least 10^39
  auto i = static_cast<std::size_t>(q - powers::qmin);
  int lz = std::countl_zero(w), e = tens.e[i];
  // The value is (p + f) * 2^(e - lz), p = hi * 2^64 + lo, 0 <= f < 2^64 (0 when the power is
  // exact), and p has 127 or 128 bits.
  auto [hi, lo] = mul128(w << lz, tens.m[i]);
  int x = 126 + static_cast<int>(hi >> 63) + e - lz;  // 2^x <= the value, nearly < 2^(x+1)
  if (x > 127) return inf;
  int u = x - 23 > -149 ? x - 23 : -149;  // the weight 2^u of the real's last bit
  int t = u - e + lz - 64;                // the bits of hi below it, 39 at least
  if (t > 64) return 0;                   // below 2^-150, half the least subnormal
  std::uint64_t m = t == 64 ? 0 : hi >> t;
  std::uint64_t rest = t == 64 ? hi : hi & ((std::uint64_t{1} << t) - 1);
  std::uint64_t half = std::uint64_t{1} << (t - 1);
  // m * 2^u as bits: exponent and fraction fields meet, so a significand of 2^24 or a
  // subnormal's of 2^23 carries into the exponent as it should.
  auto down = static_cast<std::uint32_t>((static_cast<std::uint32_t>(u + 149) << 23) + m);
  if (rest < half - 1) return down;                          // below the midpoint even with f
  if (rest > half || (rest == half && lo)) return down + 1;  // above it
  int c = cmpmid(w, static_cast<int>(q), down);
  return c > 0 || (c == 0 && (down & 1)) ? down + 1 : down;
}

}  // namespace varnook
