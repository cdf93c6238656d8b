// Compiling control-file bytes in memory, exactly as vcompile compiles a file, for the tests
// and the fuzzers.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "common/memcompile.h"
#include "core/bytes.h"
#include "core/handoff.h"
#include "core/pass.h"
#include "core/reader.h"
#include "core/recwriter.h"
#include "tests/support/stepsource.h"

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

// Compiles text with pass p from a zeroed working record in the memory of w, reading at most
// step bytes at a time and failing after failat bytes if set.
inline compiledmem compilemem(const pass& p, std::string_view text, const workspace& w,
                              std::size_t failat = stepsource::npos,
                              std::size_t step = stepsource::npos) {
  stepsource in(text, failat, step);
  memsink out;
  direct h(out);
  compiledmem c{{}, {}, std::vector<unsigned char>(p.size)};
  c.r = compile(in, h, p, c.rec.data(), w);
  c.records = std::move(out.bytes);
  return c;
}

// The same in blocks of the sizes every build uses by default.
inline compiledmem compilemem(const pass& p, std::string_view text,
                              std::size_t failat = stepsource::npos,
                              std::size_t step = stepsource::npos) {
  return compilemem(p, text, defaultworkspace(), failat, step);
}

// The records that compiling text with pass p writes, from a zeroed working record.
inline std::string compiled(const pass& p, const std::string& text) {
  return compilemem(p, text).records;
}

}  // namespace varnook
