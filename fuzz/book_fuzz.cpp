// Reads any bytes as a workbook for vdump --ctl, given as each kind and with the kind told by
// the header: a refused workbook names a reason and gives no control file; an accepted one gives
// a control file that compiles, whole, to records of the kind. No input may crash the reader or
// make it hold more than its limits.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "common/kinds.h"
#include "fuzz/check.h"
#include "tests/support/compiled.h"
#include "tests/support/dumpedbook.h"

namespace varnook {

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  for (const kind* type : {static_cast<const kind*>(nullptr), &kinds[0], &kinds[1], &kinds[2]}) {
    const sheetrecovered u = recoveredbook(bytes, "", sheetopts{type}, "fuzz.xlsx");
    if (u.faults) {
      CHECK(u.text.empty() && !u.no.empty());
      for (const cellat& no : u.no) CHECK(!no.why.empty());
      continue;
    }
    if (!type) continue;  // the kind is told by the header: compiled as each given kind
    const compiledmem c = compilemem(type->compilepass, u.text);
    CHECK(c.r.st == status::ok);
  }
  return 0;
}

}  // namespace varnook
