// vcompile: compiles CATALOG.CTL, PAYMETH.CTL and SHIPPERS.CTL in the current directory into
// VARNOOK.CAT, VARNOOK.PAY and VARNOOK.SHP, reporting on standard output. The files of a hosted
// system, through the standard library.
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>

#include "core/blocks.h"
#include "core/passes.h"
#include "core/recwriter.h"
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
  bool closeout() override {
    out_.reset();
    sink_.reset();
    return varnook::closeout(dfile_);
  }
  void say(std::string_view text) override { std::fwrite(text.data(), 1, text.size(), stdout); }

 private:
  // True when the entry named name is one of the run's control files, under any name.
  static bool iscontrol(const std::string& name);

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

bool stdfiles::iscontrol(const std::string& name) {
  std::string ctl;
  for (const pass* q : {&catalogpass, &paymethpass, &shipperspass})
    if (platform::findname(q->ctl, ctl) && platform::samefile(name, ctl)) return true;
  return false;
}

handoff* stdfiles::createout(std::string_view upper) {
  std::string out;
  platform::findname(upper, out);
  if (iscontrol(out)) return nullptr;  // creating it would truncate it
  std::error_code ec;
  bool replacing = !out.empty() && std::filesystem::file_size(out, ec) > 0 && !ec;
  if (out.empty()) out = upper;
  if (!(dfile_ = std::fopen(out.c_str(), "wb"))) return nullptr;
  std::setvbuf(dfile_, nullptr, _IONBF, 0);  // records come in large blocks: no second copy
  return &out_.emplace(sink_.emplace(dfile_, replacing), outspace::ring);
}

// The run's buffers, kept static: a hosted run has room for large ones and allocates nothing.
inspace<> inmem;
outspace outmem;

}  // namespace
}  // namespace varnook

int main() {
  using namespace varnook;
  stdfiles f;
  workspace w{inmem.block(), {&outmem.bytes[0][0], sizeof outmem.bytes}, outspace::ring};
  int status = run(f, w);
  // An operator who never saw the report must not be told that all went well.
  if (std::fflush(stdout) != 0 || std::ferror(stdout)) status = 1;
  return status;
}
