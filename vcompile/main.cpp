// vcompile: compiles CATALOG.CTL, PAYMETH.CTL and SHIPPERS.CTL in the current directory into
// VARNOOK.CAT, VARNOOK.PAY and VARNOOK.SHP, reporting on standard output. The files of a hosted
// system, through the standard library.
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>

#include "common/guard.h"
#include "core/passes.h"
#include "core/recwriter.h"
#include "core/space.h"
#include "platform/platform.h"
#include "platform/stdfile.h"
#include "platform/threaded.h"
#include "vcompile/driver.h"

namespace varnook {
namespace {

class stdfiles final : public files {
 public:
  source* openctl(std::string_view upper) override;
  handoff* createout(std::string_view upper) override;
  void closectl() override {
    std::fclose(txtfile_);
    in_.reset();
  }
  void endout() override {
    out_.reset();
    sink_.reset();
  }
  std::int64_t outsize() override { return platform::filesize(dfile_); }
  bool cutout(std::uint64_t size) override { return platform::truncate(dfile_, size); }
  bool closeout() override { return varnook::closeout(dfile_); }
  bool stopped() override;
  void say(std::string_view text) override { std::fwrite(text.data(), 1, text.size(), stdout); }

 private:
  // True when the open output f may be truncated: it is none of the run's control files, and
  // that could be told of each.
  static bool notacontrol(std::FILE* f);

  bool locked_ = false;  // the folder's lock was asked for
  std::FILE* txtfile_ = nullptr;
  std::FILE* dfile_ = nullptr;
  std::optional<filesource> in_;
  std::optional<filesink> sink_;
  std::optional<threaded> out_;
};

source* stdfiles::openctl(std::string_view upper) {
  std::string name;
  std::error_code ec;
  if (!platform::findname(upper, name) || name.empty() || std::filesystem::is_directory(name, ec))
    return nullptr;
  if (!(txtfile_ = std::fopen(name.c_str(), "rb"))) return nullptr;
  return &in_.emplace(txtfile_);
}

bool stdfiles::notacontrol(std::FILE* f) {
  std::string ctl;
  for (const pass* q : {&catalogpass, &paymethpass, &shipperspass}) {
    if (!platform::findname(q->ctl, ctl)) return false;
    if (!ctl.empty() && platform::isfile(f, ctl) != platform::same::no) return false;
  }
  return true;
}

handoff* stdfiles::createout(std::string_view upper) {
  if (!std::exchange(locked_, true))  // one run at a time writes the folder's compiled files
    platform::lockfolder([] {
      std::fputs("vcompile: another run is compiling in this folder; waiting for it to end\n",
                 stderr);
    });
  std::string out;
  if (!platform::findname(upper, out)) return nullptr;
  if (out.empty()) out = upper;
  // Opened as it is, and truncated only once it is known to be none of the control files.
  if (!(dfile_ = platform::openout(out))) return nullptr;
  std::int64_t had = platform::filesize(dfile_);
  if (!notacontrol(dfile_) || had < 0 || (had > 0 && !platform::truncate(dfile_, 0))) {
    std::fclose(dfile_);
    return nullptr;
  }
  std::setvbuf(dfile_, nullptr, _IONBF, 0);  // records come in large blocks: no second copy
  return &out_.emplace(sink_.emplace(dfile_, had > 0), outspace::ring);
}

// A stop signal ends the process by that signal, as it would have without catchstops, once the
// output it stopped is cut back and closed.
bool stdfiles::stopped() {
  if (int sig = platform::stopsignal()) platform::endby(sig);
  return false;
}

// The run's buffers: a hosted run has room for large ones and allocates nothing.
space mem;

}  // namespace
}  // namespace varnook

static int run() {
  using namespace varnook;
  platform::catchstops();
  stdfiles f;
  int status = run(f, mem.work());
  // An operator who never saw the report must not be told that all went well.
  if (std::fflush(stdout) != 0 || std::ferror(stdout)) status = 1;
  if (int sig = platform::stopsignal()) platform::endby(sig);
  return status;
}

int main(int argc, char** argv) {
  return varnook::guard(
      "vcompile", 1, [](int, char**) { return run(); }, argc, argv);
}
