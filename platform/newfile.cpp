#include "platform/newfile.h"

#include <cerrno>
#include <cstdio>

#include "platform/platform.h"

namespace varnook {

newfile::~newfile() { abandon(); }

bool newfile::open(const std::string& target, bool text) {
  abandon();
  error_ = 0;
  target_ = platform::resolved(target);
  if (platform::notondisk(target_)) {
    f_ = std::fopen(target_.c_str(), text ? "w" : "wb");
  } else {
    f_ = platform::createbeside(target_, temp_, text);
  }
  if (!f_) error_ = errno;
  return f_ != nullptr;
}

bool newfile::fail() {
  error_ = errno ? errno : EIO;
  abandon();
  return false;
}

bool newfile::write(std::string_view s) {
  if (!f_) return false;
  errno = 0;
  if (std::fwrite(s.data(), 1, s.size(), f_) != s.size()) return fail();
  return true;
}

bool newfile::commit() {
  if (!f_) return false;
  errno = 0;
  if (std::fflush(f_) != 0 || std::ferror(f_)) return fail();
  if (!temp_.empty() && !platform::syncout(f_)) return fail();
  std::FILE* f = f_;
  f_ = nullptr;
  if (std::fclose(f) != 0) return fail();
  if (temp_.empty()) return true;
  if (!platform::replace(temp_, target_)) return fail();
  temp_.clear();
  return true;
}

void newfile::abandon() {
  if (f_) std::fclose(f_);
  f_ = nullptr;
  if (!temp_.empty()) {
    const int err = errno;
    std::remove(temp_.c_str());
    errno = err;
  }
  temp_.clear();
}

}  // namespace varnook
