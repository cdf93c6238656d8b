// An output file that replaces its target only when it is whole: written to a new file beside
// the target, then flushed, written out to the disk, closed and renamed over it. Until then the
// target keeps what it held, or stays absent; a refusal, an error or a full disk never leaves
// it half written.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>

namespace varnook {

class newfile {
 public:
  newfile() = default;
  newfile(const newfile&) = delete;
  newfile& operator=(const newfile&) = delete;
  // Abandons the new file unless it was committed.
  ~newfile();

  // Creates the new file beside target, in the same folder, so that renaming it over target
  // replaces target at once. A target that is a link is followed, so that the file it names
  // is replaced and the link kept; a target that exists and is no plain file (a device such as
  // /dev/null, a pipe) is written to directly, as nothing can take its place. Returns false,
  // with error() set, when the file cannot be created. With text, each line feed written is
  // written as the system's line end, as on standard output.
  bool open(const std::string& target, bool text = false);

  // Writes s: false if it could not all be written (error() then tells why).
  bool write(std::string_view s);

  // Flushes, writes out to the disk and closes the new file, gives it the mode of the target it
  // replaces, and renames it over the target: false, the new file removed and the target as it
  // was, if any step fails.
  bool commit();

  // Closes and removes the new file; the target keeps what it held.
  void abandon();

  // The system's error number of the step that failed.
  int error() const { return error_; }

 private:
  bool fail();  // records errno, abandons, and returns false

  std::FILE* f_ = nullptr;
  std::string target_, temp_;  // temp_ empty when target_ is written directly
  int error_ = 0;
};

}  // namespace varnook
