#include "common/memcompile.h"

#include "core/blocks.h"
#include "core/handoff.h"
#include "core/recwriter.h"

namespace varnook {
namespace {

// Kept static: a compile's buffers are too large for a stack, and a program that compiles in
// memory does so on one thread at a time.
struct space {
  inspace<> in;
  outspace out;
};
space& shared() {
  static space s;
  return s;
}

}  // namespace

workspace defaultworkspace() {
  space& s = shared();
  return {s.in.block(), {&s.out.bytes[0][0], sizeof s.out.bytes}, outspace::ring};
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
