// Compiling control-file bytes in memory, exactly as vcompile compiles a file: for vdump's
// proofs and diffs, the tests and the fuzzers.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "core/bytes.h"
#include "core/pass.h"
#include "core/reader.h"

namespace varnook {

// Collects what is written in memory.
class memsink final : public sink {
 public:
  bool write(const unsigned char* p, std::size_t n) override {
    bytes.append(reinterpret_cast<const char*>(p), n);
    return true;
  }
  std::string bytes;
};

struct compiledmem {
  result r;
  std::string records;             // the records written
  std::vector<unsigned char> rec;  // the working record at the end
};

// Compiles text with pass p from a zeroed working record, reading at most step bytes at a time
// and failing after failat bytes if set, in blocks of the sizes every build uses by default.
compiledmem compilemem(const pass& p, std::string_view text, std::size_t failat = memsource::npos,
                       std::size_t step = memsource::npos);

// The same in the memory of w, to try other block sizes.
compiledmem compilemem(const pass& p, std::string_view text, const workspace& w,
                       std::size_t failat = memsource::npos, std::size_t step = memsource::npos);

// A workspace of the default sizes, the same one on each call: for one thread at a time.
workspace defaultworkspace();

}  // namespace varnook
