// vcompile on DOS (VCOMPILE.COM): the driver's run over DOS's own files (platform/dos/). DOS
// matches names without regard to case, so they are opened as they are; it has no links, so an
// output cannot be a control file under another name. The report's lines end with CR LF, as DOS
// programs write them.
#include <algorithm>
#include <cstring>
#include <optional>

#include "core/handoff.h"
#include "core/space.h"
#include "platform/dos/files.h"
#include "platform/dos/int21.h"
#include "vcompile/driver.h"

namespace varnook {
namespace {

// A file name as DOS wants it: the name's bytes and a NUL.
struct dosname {
  explicit dosname(std::string_view s) {
    std::size_t n = std::min(s.size(), sizeof text - 1);
    std::memcpy(text, s.data(), n);
    text[n] = '\0';
  }
  char text[13];  // an 8.3 name and its NUL
};

class dosfiles final : public files {
 public:
  source* openctl(std::string_view upper) override {
    if ((txtfile_ = dos::open(dosname(upper).text)) < 0) return nullptr;
    return &in_.emplace(txtfile_);
  }
  handoff* createout(std::string_view upper) override {
    if ((dfile_ = dos::create(dosname(upper).text)) < 0) return nullptr;
    return &out_.emplace(sink_.emplace(dfile_));
  }
  void closectl() override {
    dos::close(txtfile_);
    in_.reset();
  }
  void endout() override {
    out_.reset();
    sink_.reset();
  }
  std::int64_t outsize() override { return dos::size(dfile_); }
  bool cutout(std::uint64_t size) override {
    return dos::truncate(dfile_, static_cast<std::uint32_t>(size));
  }
  bool closeout() override { return dos::close(dfile_); }
  bool stopped() override { return dos::stopped(); }
  void say(std::string_view text) override {
    for (std::size_t lf; (lf = text.find('\n')) != std::string_view::npos;) {
      put({text.data(), lf});
      put("\r\n");
      text.remove_prefix(lf + 1);
    }
    put(text);
  }
  // True when some of the report could not be written (output redirected to a full disk).
  bool reportfailed() const { return reportfailed_; }

 private:
  void put(std::string_view s) {
    if (!dos::writeall(dos::stdouthandle, s.data(), s.size())) reportfailed_ = true;
  }

  int txtfile_ = -1, dfile_ = -1;
  std::optional<dos::filesource> in_;
  std::optional<dos::filesink> sink_;
  std::optional<direct> out_;
  bool reportfailed_ = false;
};

// The run's buffers: the stack of a .COM is small. The start-up code zeroes them.
space mem;

}  // namespace
}  // namespace varnook

// Called by the start-up code: the exit status of the run, which DOS gives the caller as
// ERRORLEVEL.
extern "C" int dosmain() {
  using namespace varnook;
  dos::catchstops();
  dosfiles f;
  int status = run(f, mem.work());
  // An operator who never saw the report must not be told that all went well.
  if (f.reportfailed()) status = 1;
  return status;
}
