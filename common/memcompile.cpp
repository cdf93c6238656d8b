#include "common/memcompile.h"

#include "core/handoff.h"
#include "core/space.h"

namespace varnook {

// Kept static: a program that compiles in memory does so on one thread at a time.
workspace defaultworkspace() {
  static space s;
  return s.work();
}

compiledmem compilemem(const pass& p, std::string_view text, const workspace& w, std::size_t failat,
                       std::size_t step) {
  memsource in(text, failat, step);
  memsink out;
  direct h(out);
  compiledmem c{{}, {}, std::vector<unsigned char>(p.size)};
  c.r = compile(in, h, p, c.rec.data(), w);
  c.records = std::move(out.bytes);
  return c;
}

compiledmem compilemem(const pass& p, std::string_view text, std::size_t failat, std::size_t step) {
  return compilemem(p, text, defaultworkspace(), failat, step);
}

}  // namespace varnook
