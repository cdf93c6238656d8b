// Where vdump's output goes, and how it tells the operator what went wrong.
#pragma once

#include <string_view>

#include "common/textsink.h"
#include "platform/newfile.h"

namespace varnook {

// Standard output, or the new file that replaces -o's file when whole.
class output final : public textsink {
 public:
  explicit output(newfile* file) : file_(file) {}
  // To standard output, false only where the writes are known to have failed; a failure that
  // shows later is seen by stdoutok at the end of the run.
  bool put(std::string_view s) override;

 private:
  newfile* file_;
};

// Tells standard error what went wrong with a file, its name shown as messages show texts.
void trouble(std::string_view file, std::string_view what);

// Readies standard output for CSV and JSON, which are the same bytes on every system: on
// Windows, no carriage return goes before each line feed. False, said, if it cannot.
bool rawout();

}  // namespace varnook
