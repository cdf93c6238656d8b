/*
 * Puts new contents in a file by renaming a finished copy over it, so each earlier failure returns
 * its message before the target is touched.
 */
#include "common/replace.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>

namespace varnook {

namespace fs = std::filesystem;

std::string replace(const std::string& path, std::string_view bytes) {
  std::error_code ec;
  fs::path target(path);
  if (fs::is_symlink(fs::symlink_status(target, ec))) {
    target = fs::canonical(target, ec);
    if (ec) return "can't follow the link: " + ec.message();
  }
  fs::path fresh = target;
  fresh += ".new";
  // symlink_status looks at the name itself, so a dangling link in the way is found too, where
  // following it would report nothing there.
  if (fs::exists(fs::symlink_status(fresh, ec)))
    return fresh.string() + " is in the way (left by an earlier run?): remove it";
  std::FILE* f = std::fopen(fresh.string().c_str(), "wb");
  if (!f) return "can't create " + fresh.string() + ": " + std::strerror(errno);
  errno = 0;
  bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  int err = errno;
  // ok comes last so that the flush, and below it the close, run even after a short write; err
  // keeps the errno of the write, the earliest cause.
  ok = std::fflush(f) == 0 && !std::ferror(f) && ok;
  ok = std::fclose(f) == 0 && ok;
  if (!err) err = errno;
  auto undo = [&](const std::string& why) {
    std::error_code ignored;
    fs::remove(fresh, ignored);
    return why;
  };
  if (!ok) return undo("can't write " + fresh.string() + ": " + std::strerror(err ? err : EIO));
  fs::permissions(fresh, fs::status(target, ec).permissions(), ec);  // kept where it can be
  fs::rename(fresh, target, ec);
  if (ec) return undo("can't rename " + fresh.string() + " over it: " + ec.message());
  return {};
}

}  // namespace varnook
