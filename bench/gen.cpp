// gen: writes a large generated shop's CATALOG.CTL, PAYMETH.CTL and SHIPPERS.CTL into a folder.
// Usage: gen DIR [ITEMS [PAYMETHS [SHIPPERS [SEED]]]]; by default 1000000 items, 200000 payment
// methods, 200000 shippers, seed 1.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "tests/support/shop.h"

using namespace varnook;

namespace {

using part = void (*)(std::string&, rng&, std::uint64_t, std::uint64_t);

// Writes n entries of one control file in blocks: false if the file could not be written.
bool write(const std::string& path, part fill, std::uint64_t n, std::uint64_t seed) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  rng r(seed);
  std::string block;
  bool ok = true;
  for (std::uint64_t at = 0; at < n; at += 10000) {
    block.clear();
    fill(block, r, at, std::min<std::uint64_t>(10000, n - at));
    ok = ok && std::fwrite(block.data(), 1, block.size(), f) == block.size();
  }
  return std::fclose(f) == 0 && ok;
}

std::uint64_t arg(int argc, char** argv, int i, std::uint64_t dflt) {
  return i < argc ? std::strtoull(argv[i], nullptr, 10) : dflt;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fputs("usage: gen DIR [ITEMS [PAYMETHS [SHIPPERS [SEED]]]]\n", stderr);
    return 2;
  }
  std::string dir = argv[1];
  std::uint64_t seed = arg(argc, argv, 5, 1);
  bool ok = write(dir + "/CATALOG.CTL", gencatalog, arg(argc, argv, 2, 1000000), seed) &&
            write(dir + "/PAYMETH.CTL", genpaymeth, arg(argc, argv, 3, 200000), seed + 1) &&
            write(dir + "/SHIPPERS.CTL", genshippers, arg(argc, argv, 4, 200000), seed + 2);
  if (!ok) std::fprintf(stderr, "gen: can't write the control files in %s\n", dir.c_str());
  return ok ? 0 : 1;
}
