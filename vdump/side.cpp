/*
 * Gives a comparison its records in sequence or by place. A compiled file is read through the
 * caller's bytes; a control file is compiled into the spool by open and read from there. A
 * successful open must come first, then rewind before next.
 */
#include "vdump/side.h"

#include <cerrno>
#include <vector>

#include "common/memcompile.h"
#include "common/report.h"
#include "core/handoff.h"
#include "core/reader.h"

namespace varnook {

std::string side::open(recordbytes& bytes, const kind& kd, bool isctl) {
  name = bytes.name(), k = &kd, ctl = isctl;
  if (!ctl) {
    bytes_ = &bytes;
    return {};
  }
  std::unique_ptr<source> in = bytes.open();
  if (!in) return syserror("can't read", errno);
  std::vector<unsigned char> rec(k->compilepass.size);
  direct h(spool_);
  // Cleared so that a failed read is not explained by an errno left from earlier.
  errno = 0;
  result r = compile(*in, h, k->compilepass, rec.data(), defaultworkspace());
  if (r.st == status::readerr) return syserror("can't read", errno);
  if (r.st == status::writeerr) return syserror("can't hold its compiled records", spool_.err);
  if (r.st == status::overlong)
    return "item " + std::to_string(r.count + 1) + " has more than " +
           std::to_string(k->compilepass.targets.size()) + " data lines: vcompile stops there";
  return {};
}

bool side::rewind(std::size_t ahead) {
  // The reader goes first, since it reads from the source that in_ is about to replace.
  rd_.reset();
  in_ = bytes_ ? bytes_->open() : spool_.open();
  if (!in_) return false;
  rd_ = std::make_unique<recordreader>(*in_, k->compilepass.size, ahead);
  return true;
}

const unsigned char* side::next() { return rd_->next(); }

const unsigned char* side::at(std::uint64_t i) {
  const std::size_t size = k->compilepass.size;
  std::unique_ptr<source> in = bytes_ ? bytes_->openat(i * size) : spool_.open(i * size);
  one_.resize(size);
  // One read may give less than asked; an end before the record is whole gives null.
  for (std::size_t n = 0; in && n < size;) {
    const std::ptrdiff_t got = in->read(reinterpret_cast<char*>(one_.data() + n), size - n);
    if (got <= 0) return nullptr;
    n += static_cast<std::size_t>(got);
  }
  return in ? one_.data() : nullptr;
}

}  // namespace varnook
