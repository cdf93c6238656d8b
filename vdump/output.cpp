/*
 * Sends output to the file if there is one, else through say, and words vdump's complaints.
 */
#include "vdump/output.h"

#include <string>

#include "common/report.h"
#include "platform/platform.h"

namespace varnook {

bool output::put(std::string_view s) {
  if (file_) return file_->write(s);
  say(s);
  // Always true: main asks stdoutok at the end instead.
  return true;
}

void trouble(std::string_view file, std::string_view what) {
  complain("vdump", std::string(file) + ": " + std::string(what));
}

bool rawout() {
  if (platform::binaryout()) return true;
  trouble("standard output", "can't write bytes as they are");
  return false;
}

}  // namespace varnook
