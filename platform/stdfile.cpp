/*
 * Adapts open C streams to the program's source and sink, checking for a stop signal before each
 * transfer.
 */
#include "platform/stdfile.h"

#include <cerrno>
#include <utility>

#include "platform/platform.h"

namespace varnook {

std::ptrdiff_t filesource::read(char* buf, std::size_t n) {
  for (;;) {
    if (platform::stopsignal()) return -1;  // nothing more is read, nor waited for
    const std::ptrdiff_t got = platform::readsome(f_, buf, n);
    if (got >= 0 || errno != EINTR) return got;
  }
}

bool filesink::write(const unsigned char* p, std::size_t n) {
  if (platform::stopsignal() || std::fwrite(p, 1, n, f_) != n) return false;
  written_ += n;
  constexpr std::uint64_t each = 8 << 20;  // written out at a time
  if (!writeout_ || written_ - out_ < each) return true;
  // Writes of 5 and then 4 MiB send 9 MiB from offset 0.
  std::uint64_t from = std::exchange(out_, written_);
  return platform::writeout(f_, from, written_ - from);
}

bool closechecked(std::FILE* f) {
  bool ok = std::fflush(f) == 0 && !std::ferror(f);
  // fclose stands left of && so that a failed flush still closes the file.
  return std::fclose(f) == 0 && ok;
}

}  // namespace varnook
