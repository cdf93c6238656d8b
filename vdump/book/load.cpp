// Loads the workbook module: beside the program in the build, where the package puts it
// (bookmodule, from the program's folder) once installed.
#include <dlfcn.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>
#include <filesystem>

#include "common/report.h"
#include "vdump/book/books.h"

namespace varnook {

namespace {

// The module in a build, beside the program.
constexpr const char* besideexe = "vdumpbook.so";

// The folder of the running program, with its closing slash: why not, or empty. Where there is
// no /proc (macOS, the BSDs), the loader tells which file holds this code, the program itself.
std::string exedir(std::string& dir) {
  char buf[PATH_MAX];
  const ssize_t n = readlink("/proc/self/exe", buf, sizeof buf);
  if (n > 0 && static_cast<std::size_t>(n) < sizeof buf) {
    dir.assign(buf, static_cast<std::size_t>(n));
  } else {
    const int err = errno;
    Dl_info info{};
    if (dladdr(reinterpret_cast<void*>(&exedir), &info) == 0 || !info.dli_fname ||
        std::strchr(info.dli_fname, '/') == nullptr)
      return n < 0 ? syserror("can't tell where vdump is (/proc/self/exe)", err)
                   : "can't tell where vdump is (/proc/self/exe)";
    dir = info.dli_fname;
  }
  dir.erase(dir.find_last_of('/') + 1);
  return {};
}

const bookcalls* load(std::string& why) {
  constexpr const char* fix = ": reinstall vdump, or use --csv";
  std::string dir;
  if (why = exedir(dir); !why.empty()) {
    why += fix;
    return nullptr;
  }
  std::string path = dir + besideexe;
  struct stat st {};
  if (stat(path.c_str(), &st) != 0) {
    const std::string built = path;
    path = std::filesystem::path(dir + VARNOOK_BOOKMODULE).lexically_normal().string();
    if (stat(path.c_str(), &st) != 0) {
      why = "vdump's workbook module is missing (neither " + built + " nor " + path + " is there)" +
            fix;
      return nullptr;
    }
  }
  void* module = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!module) {
    const char* err = dlerror();
    why = "can't load vdump's workbook module " + path + " (" + (err ? err : "no reason given") +
          ")" + fix;
    return nullptr;
  }
  const auto* calls = static_cast<const bookcalls*>(dlsym(module, bookcallsname));
  if (!calls || !calls->write || !calls->recover) {
    why = "vdump's workbook module " + path + " is not one (it lacks " + bookcallsname + ")" + fix;
    return nullptr;
  }
  return calls;
}

}  // namespace

const bookcalls* books(std::string& why) {
  static std::string no;
  static const bookcalls* calls = load(no);
  why = no;
  return calls;
}

}  // namespace varnook
