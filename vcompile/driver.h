// The run of vcompile: the banner, the three passes in their order, each pass's report, and the
// closing line, on any system: what differs between systems is behind files.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "core/bytes.h"
#include "core/handoff.h"
#include "core/reader.h"

namespace varnook {

// What the run needs of the system it runs on: its control files, its outputs and the report.
// At most one control file and one output are open at a time.
class files {
 public:
  virtual ~files() = default;
  // Opens the control file named upper, found without regard to case: null when it cannot be
  // opened.
  virtual source* openctl(std::string_view upper) = 0;
  // Creates the output named upper, or opens it to be rewritten: null when it cannot be created, or
  // when it is (or cannot be told not to be) one of the control files under another name; it is
  // then left as it was.
  virtual handoff* createout(std::string_view upper) = 0;
  // Closes the control file that is open.
  virtual void closectl() = 0;
  // Ends the handoff of the output that is open once the compile has finished with it, so that
  // every block given is written or known lost.
  virtual void endout() = 0;
  // The size in bytes of the output that is open, as the system holds it: -1 when it cannot be
  // told.
  virtual std::int64_t outsize() = 0;
  // Cuts the output that is open to its first size bytes: false when the system refuses.
  virtual bool cutout(std::uint64_t size) = 0;
  // Closes the output that is open: false if anything written to it was lost.
  virtual bool closeout() = 0;
  // True when the operator stopped the run (Ctrl-C, or a stop signal) since it began. A system
  // where a stop ends the process by its signal ends it here instead, once the output is closed.
  virtual bool stopped() = 0;
  // Adds text to the report; its line ends are those of the system.
  virtual void say(std::string_view text) = 0;
};

// Reports a file that cannot be opened (mode reading) or created (mode creating): returns the
// exit status of the run.
enum mode : std::int16_t { creating = 0, reading = 1 };
int cant_open(files& f, std::string_view fname, mode m);

// Runs the whole compile, each pass over its own working record and in the memory of w: returns
// the exit status, 0 when all three files compiled and 1 after any error.
int run(files& f, const workspace& w);

}  // namespace varnook
