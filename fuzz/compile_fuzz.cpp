// Compiles arbitrary bytes as each of the three control files, whole, in small reads and with
// a read that fails part-way, and checks what was written against a line-by-line model.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "check.h"
#include "model.h"
#include "passes.h"

namespace {

// Every record is whole; text fields end in a NUL; catalog items are numbered from 1.
void checkrecords(const pass& p, std::string_view out, std::uint64_t count) {
  CHECK(out.size() == count * p.size);
  for (std::uint64_t i = 0; i < count; ++i) {
    const auto* rec = reinterpret_cast<const unsigned char*>(out.data() + i * p.size);
    for (const slot& s : p.slots)
      if (s.how == conv::text) CHECK(rec[s.f.off + s.f.width - 1] == 0);
    if (&p == &catalogpass) CHECK(decodefixed16(rec + products::itemnr.off) == ((i + 1) & 0xFFFF));
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view bytes(reinterpret_cast<const char*>(data), size);
  std::size_t failat = size ? data[0] * (size + 1) / 256 : 0;
  for (const pass* p : {&catalogpass, &paymethpass, &shipperspass}) {
    std::vector<unsigned char> rec(p->size);
    memsource in(bytes);
    memsink out;
    result r = compile(in, out, *p, rec.data());
    outline want = model(bytes, p->slots.size());
    CHECK(r.st == (want.overlong ? status::overlong : status::ok));
    CHECK(r.count == want.count);
    checkrecords(*p, out.bytes, r.count);

    std::vector<unsigned char> rec1(p->size);
    memsource trickle(bytes, memsource::npos, size ? 1 + data[size - 1] % 97 : 1);
    memsink out1;
    result r1 = compile(trickle, out1, *p, rec1.data());
    CHECK(r1.st == r.st && r1.count == r.count && out1.bytes == out.bytes && rec1 == rec);

    std::vector<unsigned char> rec2(p->size);
    memsource failing(bytes, failat);
    memsink out2;
    result r2 = compile(failing, out2, *p, rec2.data());
    checkrecords(*p, out2.bytes, r2.count);
    if (r2.st == status::readerr) {
      CHECK(out.bytes.starts_with(out2.bytes));
    } else {  // the file ended before the failing byte: at a Ctrl-Z, or at an over-long item
      CHECK(r2.st == r.st && out2.bytes == out.bytes);
      CHECK(r.st == status::overlong || bytes.substr(0, failat).find('\x1a') != bytes.npos);
    }
  }
  return 0;
}
