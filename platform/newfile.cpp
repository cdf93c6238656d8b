/*
 * Carries an output from open through write to commit. A step that fails passes through refuse,
 * which records the cause and abandons the new file, except that a changed target leaves it kept.
 * A null f_ means nothing is open, so write and commit return false; an empty temp_ marks a target
 * written directly, for which commit ends once the stream is closed.
 */
#include "platform/newfile.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <utility>

namespace varnook {

newfile::~newfile() { abandon(); }

bool newfile::open(const std::string& target, bool text) {
  abandon();
  error_ = 0;
  why_.clear();
  kept_.clear();
  target_ = platform::resolved(target);
  if (platform::notondisk(target_)) {
    f_ = std::fopen(target_.c_str(), text ? "w" : "wb");
    return f_ || fail();
  }
  // A file whose mode cannot be told is not replaced by one of a mode guessed.
  if (!platform::stateof(target_, was_)) return fail();
  if (was_.exists && was_.links > 1)
    return refuse(EMLINK, "it has " + std::to_string(was_.links) +
                              " names (hard links), which a new file in its place would part");
  if (!(f_ = platform::createbeside(target_, temp_, text))) return fail();
  platform::removeonstop(temp_.c_str());
  return true;
}

// EIO stands in when the failing call left errno at 0, which is why write and commit clear it
// first.
bool newfile::fail() { return refuse(errno ? errno : EIO, ""); }

bool newfile::refuse(int err, std::string_view reason) {
  error_ = err;
  why_ = reason.empty() ? std::string(std::strerror(err)) : std::string(reason);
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
  // f_ is emptied before the close, so that abandon, reached through fail, cannot close the stream
  // twice.
  std::FILE* f = std::exchange(f_, nullptr);
  if (std::fclose(f) != 0) return fail();
  if (temp_.empty()) return true;
  platform::filestate now;
  if (!platform::stateof(target_, now)) return fail();
  if (!(now == was_)) {
    platform::removeonstop(nullptr);
    // Emptying temp_ keeps a later abandon, as from the destructor, from removing the kept file.
    kept_ = std::exchange(temp_, {});
    error_ = EBUSY;
    why_ = "it changed while the new file was written, and is left as it is now";
    return false;
  }
  if (!platform::dress(temp_, was_)) {
    // Saved before the message is built, since making strings may change errno.
    const int err = errno;
    return refuse(err, "the new file can't be given the owner and mode of the file it replaces (" +
                           std::string(std::strerror(err)) + ")");
  }
  if (!platform::replace(temp_, target_)) return fail();
  platform::removeonstop(nullptr);
  temp_.clear();
  return true;
}

void newfile::abandon() {
  if (f_) std::fclose(f_);
  f_ = nullptr;
  if (!temp_.empty()) {
    const int err = errno;
    platform::removeonstop(nullptr);
    std::remove(temp_.c_str());
    errno = err;
  }
  temp_.clear();
}

}  // namespace varnook
