/*
 * Holds written bytes in memory, then in one temporary file once they outgrow held_, and hands out
 * separate readings of them. Readings of the file move the position that fwrite also uses, so
 * writing must end before reading begins.
 */
#include "vdump/spool.h"

#include <cerrno>
#include <limits>

namespace varnook {

std::ptrdiff_t fileat::read(char* buf, std::size_t n) {
  // Offsets past a long are past maxfilebytes, which no reading goes beyond.
  if (at_ > static_cast<std::uint64_t>(std::numeric_limits<long>::max()) ||
      std::fseek(f_, static_cast<long>(at_), SEEK_SET) != 0) {
    err_ = errno;
    return -1;
  }
  const std::size_t got = std::fread(buf, 1, n, f_);
  if (got < n && std::ferror(f_)) {
    err_ = errno;
    // Cleared because other readings share f_ and would take the error as their own.
    std::clearerr(f_);
    return -1;
  }
  at_ += got;
  return static_cast<std::ptrdiff_t>(got);
}

spool::~spool() {
  if (f_) std::fclose(f_);
}

bool spool::keep(int e) {
  if (!err) err = e;
  return false;
}

bool spool::write(const unsigned char* p, std::size_t n) {
  size_ += n;
  // With held_ 10 and 8 bytes kept, a write of 3 moves all 11 to the file.
  if (!f_ && mem_.size() + n <= held_) {
    mem_.append(reinterpret_cast<const char*>(p), n);
    return true;
  }
  if (!f_) {
    if (!(f_ = std::tmpfile())) return keep(errno);
    if (std::fwrite(mem_.data(), 1, mem_.size(), f_) != mem_.size()) return keep(errno);
    std::string().swap(mem_);
  }
  return std::fwrite(p, 1, n, f_) == n || keep(errno);
}

std::unique_ptr<source> spool::open(std::uint64_t at) {
  // An at equal to size_ passes and gives an empty reading.
  if (at > size_) return nullptr;
  if (!f_)
    return std::make_unique<memsource>(std::string_view(mem_).substr(static_cast<std::size_t>(at)));
  if (std::fflush(f_) != 0) {
    keep(errno);
    return nullptr;
  }
  return std::make_unique<fileat>(f_, err, at);
}

}  // namespace varnook
