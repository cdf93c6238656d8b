// Compiles arbitrary bytes as each of the three control files, whole, in small reads, in parts
// and with a read that fails part-way, and checks what was written against a line-by-line model
// and the reading loop.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "core/passes.h"
#include "fuzz/check.h"
#include "tests/support/compiled.h"
#include "tests/support/inparts.h"
#include "tests/support/model.h"

namespace varnook {

namespace {

// Every record is whole; text fields end in a NUL; catalog items are numbered from 1.
void checkrecords(const pass& p, std::string_view out, std::uint64_t count) {
  CHECK(out.size() == count * p.size);
  for (std::uint64_t i = 0; i < count; ++i) {
    const auto* rec = reinterpret_cast<const unsigned char*>(out.data() + i * p.size);
    for (const target& s : p.targets)
      if (s.how == conv::text) CHECK(rec[s.f.off + s.f.width - 1] == 0);
    if (&p == &catalogpass) CHECK(decodefixed16(rec + products::itemnr.off) == ((i + 1) & 0xFFFF));
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view bytes(reinterpret_cast<const char*>(data), size);
  std::size_t failat = size ? data[0] * (size + 1) / 256 : 0;
  for (const pass* p : {&catalogpass, &paymethpass, &shipperspass}) {
    compiledmem c = compilemem(*p, bytes);
    const result& r = c.r;
    outline want = model(bytes, p->targets.size());
    CHECK(r.st == (want.overlong ? status::overlong : status::ok));
    CHECK(r.count == want.count);
    checkrecords(*p, c.records, r.count);

    compiledmem c1 = compilemem(*p, bytes, stepsource::npos, size ? 1 + data[size - 1] % 97 : 1);
    CHECK(c1.r.st == r.st && c1.r.count == r.count && c1.records == c.records && c1.rec == c.rec);

    // In parts, cut where the input's first and last bytes say, whole and failing part-way.
    sizes z{2 + size % 3, size ? 1 + data[size / 2] * (size + 1) / 256 : 1, size % 4};
    compiledmem cp = inparts(*p, bytes, z);
    CHECK(cp.r.st == r.st && cp.r.count == r.count && cp.records == c.records && cp.rec == c.rec);

    compiledmem c2 = compilemem(*p, bytes, failat);
    const result& r2 = c2.r;
    checkrecords(*p, c2.records, r2.count);
    if (r2.st == status::readerr) {
      CHECK(c.records.starts_with(c2.records));
    } else {  // the file ended before the failing byte: at a Ctrl-Z, or at an over-long item
      CHECK(r2.st == r.st && c2.records == c.records);
      CHECK(r.st == status::overlong || bytes.substr(0, failat).find('\x1a') != bytes.npos);
    }
    compiledmem cp2 = inparts(*p, bytes, z, failat);
    CHECK(cp2.r.st == r2.st && cp2.r.count == r2.count && cp2.records == c2.records &&
          cp2.rec == c2.rec);
  }
  return 0;
}

}  // namespace varnook
