#include "io.h"

#if defined(__linux__)
#include <fcntl.h>
#endif

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <utility>

std::ptrdiff_t filesource::read(char* buf, std::size_t n) {
  std::size_t got = std::fread(buf, 1, n, f_);
  if (got == 0 && std::ferror(f_)) return -1;
  return static_cast<std::ptrdiff_t>(got);
}

namespace {

// Starts the disk writes of n bytes of f from byte at, and waits for none of them: false only if
// data was lost. Where the system has no such call, or a file cannot be written out this way (a
// device), there is nothing to do.
bool writeout(std::FILE* f, std::uint64_t at, std::uint64_t n) {
#if defined(__linux__)
  if (sync_file_range(fileno(f), static_cast<off64_t>(at), static_cast<off64_t>(n),
                      SYNC_FILE_RANGE_WRITE) != 0)
    return errno != EIO && errno != ENOSPC;
#else
  static_cast<void>(f), static_cast<void>(at), static_cast<void>(n);
#endif
  return true;
}

}  // namespace

bool filesink::write(const unsigned char* p, std::size_t n) {
  if (std::fwrite(p, 1, n, f_) != n) return false;
  written_ += n;
  constexpr std::uint64_t each = 8 << 20;  // written out at a time
  if (!writeout_ || written_ - out_ < each) return true;
  std::uint64_t from = std::exchange(out_, written_);
  return writeout(f_, from, written_ - from);
}

std::ptrdiff_t memsource::read(char* buf, std::size_t n) {
  std::size_t left = std::min(bytes_.size(), failat_) - at_;
  if (left == 0 && at_ == failat_) return -1;
  n = std::min({n, left, step_});
  std::memcpy(buf, bytes_.data() + at_, n);
  at_ += n;
  return static_cast<std::ptrdiff_t>(n);
}

bool memsink::write(const unsigned char* p, std::size_t n) {
  bytes.append(reinterpret_cast<const char*>(p), n);
  return true;
}

namespace {

char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// Preference among names that match: lower-case, upper-case, then the rest.
int rank(std::string_view name, std::string_view upper) {
  if (name == upper) return 1;
  return std::all_of(name.begin(), name.end(), [](char c) { return lower(c) == c; }) ? 0 : 2;
}

}  // namespace

bool samename(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(),
                                            [](char x, char y) { return lower(x) == lower(y); });
}

std::string findname(std::string_view upper) {
  std::string best;
  std::error_code ec;
  for (std::filesystem::directory_iterator it(".", ec), end; !ec && it != end; it.increment(ec)) {
    std::string name = it->path().filename().string();
    if (!samename(name, upper)) continue;
    if (best.empty() || std::pair(rank(name, upper), name) < std::pair(rank(best, upper), best))
      best = std::move(name);
  }
  return best;
}

bool samefile(const std::string& a, const std::string& b) {
  std::error_code ec;
  return std::filesystem::equivalent(a, b, ec);
}

bool closeout(std::FILE* f) {
  bool ok = std::fflush(f) == 0 && !std::ferror(f);
  return std::fclose(f) == 0 && ok;
}
