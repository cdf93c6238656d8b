// An output file that replaces its target only when it is whole: written to a new file beside
// the target, then flushed, written out to the disk, closed, given the target's owner and mode,
// and renamed over it. Until then the target keeps what it held, or stays absent; a refusal, an
// error, a full disk or a stop signal never leaves it half written, nor the new file behind.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>

#include "platform/platform.h"

namespace varnook {

class newfile {
 public:
  newfile() = default;
  newfile(const newfile&) = delete;
  newfile& operator=(const newfile&) = delete;
  // Abandons the new file unless it was committed.
  ~newfile();

  // Creates the new file beside target, in the same folder, so that renaming it over target
  // replaces target at once, and notes what target is now: open it before reading the target,
  // so that commit can tell a change made meanwhile. A target that is a link is followed, so
  // that the file it names (made where there is none) is replaced and the link kept; a target
  // that exists and is no plain file (a device such as /dev/null, a pipe) is written to
  // directly, as nothing can take its place. Refused, with error() and why() set, when the file
  // cannot be created, or when the target has more than one name (hard links), which a file put
  // in its place would part. With text, each line feed written is written as the system's line
  // end, as on standard output.
  bool open(const std::string& target, bool text = false);

  // Writes s: false if it could not all be written (error() then tells why).
  bool write(std::string_view s);

  // Flushes, writes out to the disk and closes the new file, gives it the owner and mode of the
  // target it replaces, and renames it over the target: false, the target as it was, if any
  // step fails. The new file is then removed, except where the target changed since open (its
  // identity, size or time of change): it is then kept, named by kept(), and the target is left
  // as it is now.
  bool commit();

  // Closes and removes the new file; the target keeps what it held.
  void abandon();

  // The system's error number of the step that failed.
  int error() const { return error_; }
  // Why it failed, as a message gives the cause: the system's error, or why the target is
  // refused.
  const std::string& why() const { return why_; }
  // The new file kept after a commit refused, or empty.
  const std::string& kept() const { return kept_; }

 private:
  bool fail();                                    // records errno, abandons, and returns false
  bool refuse(int err, std::string_view reason);  // records err and reason, abandons

  std::FILE* f_ = nullptr;
  std::string target_, temp_;  // temp_ empty when target_ is written directly
  platform::filestate was_;    // the target as it was at open
  int error_ = 0;
  std::string why_, kept_;
};

}  // namespace varnook
