// vcompile: compiles CATALOG.CTL, PAYMETH.CTL and SHIPPERS.CTL in the current directory into
// VARNOOK.CAT, VARNOOK.PAY and VARNOOK.SHP, reporting on standard output. The files of a hosted
// system, through the platform.
#include <cerrno>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "common/guard.h"
#include "common/report.h"
#include "core/passes.h"
#include "core/recwriter.h"
#include "core/space.h"
#include "core/spread.h"
#include "platform/platform.h"
#include "platform/stdfile.h"
#include "platform/threaded.h"
#include "platform/workers.h"
#include "vcompile/driver.h"

namespace varnook {
namespace {

// Blocks handed to the writing thread and not yet written, at most: those of a compile in parts.
constexpr std::size_t ring = 2 * spreadspace::parts;

// Parts of a window read at once, at most: two read a large file faster than the writing thread
// writes its records, so that more only add wake-ups and processor time.
constexpr std::size_t readers = 2;

const pass* const passes[] = {&catalogpass, &paymethpass, &shipperspass};
constexpr std::size_t npasses = sizeof passes / sizeof passes[0];

// Ends the run by the stop signal caught, once the report has what it holds.
[[noreturn]] void stopnow() {
  std::fflush(stdout);
  platform::endby(platform::stopsignal());
}

// Says that a lock could not be had, as the run goes on without it; ends the run when a stop
// signal came first.
void lockedor(platform::lockgot got, std::string_view what) {
  if (got == platform::lockgot::stopped) stopnow();
  if (got == platform::lockgot::failed)
    complain("vcompile",
             syserror("can't lock " + std::string(what), errno) + "; going on without the lock");
}

// Says that the run waits for the lock of the folder (file empty) or of its compiled file, held
// by the process holder (0 where the system does not tell), shared as a reader holds it.
void saywaiting(long holder, bool shared, std::string_view file) {
  const std::string who = holder > 0 ? " (process " + std::to_string(holder) + ")" : "";
  const std::string what = file.empty() ? "the compiled files of this folder" : std::string(file);
  const std::string doing = shared         ? "another process" + who + " is reading " + what
                            : file.empty() ? "another run" + who + " is compiling in this folder"
                                           : "another run" + who + " is writing " + what;
  complain("vcompile", doing + "; waiting for it to end");
}

// The control files are all opened when the run starts, under the folder's lock and before any
// compiled file is touched, and each stays open until its pass ends: an output is then compared
// with the files themselves, which no rename or link made meanwhile can change.
class stdfiles final : public files {
 public:
  stdfiles();
  ~stdfiles() override;
  stdfiles(const stdfiles&) = delete;
  stdfiles& operator=(const stdfiles&) = delete;

  source* openctl(std::string_view upper) override;
  handoff* createout(std::string_view upper) override;
  void closectl() override;
  void endout() override {
    out_.reset();
    sink_.reset();
  }
  std::int64_t outsize() override { return platform::filesize(dfile_); }
  bool cutout(std::uint64_t size) override { return platform::truncate(dfile_, size); }
  bool closeout() override { return closechecked(dfile_); }
  bool stopped() override;
  void say(std::string_view text) override { varnook::say(text); }

 private:
  // What the run knows of a control file: none in the folder, open (its identity in id), or
  // there and unknown (it could not be opened, nor told by its name which file it is).
  enum class state : std::uint8_t { none, open, unknown };
  struct control {
    state st = state::unknown;
    std::string name;  // its name in the folder, when there is one
    std::FILE* f = nullptr;
    platform::fileid id;
  };
  // True when the open output f may be emptied: it is none of the control files, each of which
  // is still the file the run opened under its name, or still absent.
  bool notacontrol(std::FILE* f) const;

  control ctl_[npasses];
  std::size_t pass_ = 0;  // the pass whose control file is open
  std::FILE* dfile_ = nullptr;
  std::optional<filesource> in_;
  std::optional<filesink> sink_;
  std::optional<threaded> out_;
};

stdfiles::stdfiles() {
  // One run at a time writes the folder's compiled files.
  lockedor(platform::lockfolder([](long holder, bool shared) { saywaiting(holder, shared, {}); }),
           "this folder");
  for (std::size_t i = 0; i < npasses; ++i) {
    control& c = ctl_[i];
    if (!platform::findname(passes[i]->ctl, c.name)) continue;  // unknown: the folder unread
    if (c.name.empty()) {
      c.st = state::none;
      continue;
    }
    // One that cannot be read is still told by its name, to be known as no output.
    c.f = platform::openin(c.name);
    if (c.f ? platform::idof(c.f, c.id) : platform::idof(c.name, c.id) == platform::named::yes)
      c.st = state::open;
  }
}

stdfiles::~stdfiles() {
  for (control& c : ctl_)
    if (c.f) std::fclose(c.f);
}

source* stdfiles::openctl(std::string_view upper) {
  for (pass_ = 0; pass_ < npasses && passes[pass_]->ctl != upper; ++pass_) {
  }
  if (pass_ == npasses || !ctl_[pass_].f) return nullptr;
  return &in_.emplace(ctl_[pass_].f);
}

void stdfiles::closectl() {
  in_.reset();
  std::fclose(std::exchange(ctl_[pass_].f, nullptr));
}

bool stdfiles::notacontrol(std::FILE* f) const {
  platform::fileid out;
  if (!platform::idof(f, out)) return false;
  for (std::size_t i = 0; i < npasses; ++i) {
    const control& c = ctl_[i];
    if (c.st == state::unknown || (c.st == state::open && c.id == out)) return false;
    // Under its name the folder still holds the file opened, or still none.
    std::string name;
    platform::fileid now;
    if (!platform::findname(passes[i]->ctl, name)) return false;
    if (name.empty() != (c.st == state::none)) return false;
    if (!name.empty() && (platform::idof(name, now) != platform::named::yes || now != c.id))
      return false;
  }
  return true;
}

handoff* stdfiles::createout(std::string_view upper) {
  std::string out;
  if (!platform::findname(upper, out)) return nullptr;
  if (out.empty()) out = upper;
  // Opened as it is, and emptied only once it is known to be none of the control files.
  if (!(dfile_ = platform::openout(out))) return nullptr;
  // Two folders may share a compiled file by a link: one run at a time writes it.
  static std::string_view waitedfor;  // for the waiting line, which takes no capture
  waitedfor = upper;
  lockedor(platform::lockfile(
               dfile_, [](long holder, bool shared) { saywaiting(holder, shared, waitedfor); }),
           upper);
  std::int64_t had = platform::filesize(dfile_);
  if (!notacontrol(dfile_) || had < 0 || (had > 0 && !platform::truncate(dfile_, 0))) {
    std::fclose(dfile_);
    return nullptr;
  }
  std::setvbuf(dfile_, nullptr, _IONBF, 0);  // records come in large blocks: no second copy
  return &out_.emplace(sink_.emplace(dfile_, had > 0), ring);
}

// A stop signal ends the process by that signal, as it would have without catchstops, once the
// output it stopped is cut back and closed and the report written out.
bool stdfiles::stopped() {
  if (platform::stopsignal()) stopnow();
  return false;
}

// The run's buffers: a hosted run has room for large ones and allocates nothing.
space mem;
spreadspace spreadmem;

}  // namespace
}  // namespace varnook

static int run() {
  using namespace varnook;
  platform::catchstops();
  int status = 0;
  {
    stdfiles f;
    workers parts(readers);
    const spreading spread{&spreadmem, &parts, ring};
    workspace w = mem.work();
    w.spread = &spread;
    status = run(f, w);
  }
  // An operator who never saw the report must not be told that all went well.
  if (!stdoutok()) {
    complain("vcompile", "standard output: can't write the report");
    status = 1;
  }
  if (platform::stopsignal()) stopnow();
  return status;
}

int main(int argc, char** argv) {
  return varnook::guard(
      "vcompile", 1, [](int, char**) { return run(); }, argc, argv);
}
