// Windows.
#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>
#include <windows.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "platform/platform.h"

namespace varnook::platform {

namespace {

// The volume and index that tell a file apart, of an open handle.
bool identity(HANDLE h, BY_HANDLE_FILE_INFORMATION& info) {
  return h != INVALID_HANDLE_VALUE && GetFileInformationByHandle(h, &info);
}

}  // namespace

same isfile(std::FILE* f, const std::string& name) {
  BY_HANDLE_FILE_INFORMATION a, b;
  if (!identity(reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(f))), a)) return same::unknown;
  HANDLE h = CreateFileA(name.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                         nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (h == INVALID_HANDLE_VALUE) {
    DWORD e = GetLastError();
    return e == ERROR_FILE_NOT_FOUND || e == ERROR_PATH_NOT_FOUND ? same::no : same::unknown;
  }
  bool known = identity(h, b);
  CloseHandle(h);
  if (!known) return same::unknown;
  return a.dwVolumeSerialNumber == b.dwVolumeSerialNumber && a.nFileIndexHigh == b.nFileIndexHigh &&
                 a.nFileIndexLow == b.nFileIndexLow
             ? same::yes
             : same::no;
}

std::int64_t links(std::FILE* f) {
  BY_HANDLE_FILE_INFORMATION info;
  if (!identity(reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(f))), info)) return -1;
  return static_cast<std::int64_t>(info.nNumberOfLinks);
}

std::FILE* openout(const std::string& name) {
  int fd = _open(name.c_str(), _O_WRONLY | _O_CREAT | _O_BINARY, _S_IREAD | _S_IWRITE);
  if (fd < 0) return nullptr;
  std::FILE* f = _fdopen(fd, "wb");
  if (!f) _close(fd);
  return f;
}

std::int64_t filesize(std::FILE* f) { return _filelengthi64(_fileno(f)); }

bool truncate(std::FILE* f, std::uint64_t size) {
  return std::fflush(f) == 0 && _chsize_s(_fileno(f), static_cast<__int64>(size)) == 0 &&
         std::fseek(f, 0, SEEK_END) == 0;
}

// A named mutex of the folder's full path: a kernel object, not a file, released when the
// process ends.
bool lockfolder(const std::function<void()>& waiting) {
  std::error_code ec;
  std::wstring path = std::filesystem::absolute(".", ec).wstring();
  if (ec) return false;
  std::transform(path.begin(), path.end(), path.begin(),
                 [](wchar_t c) { return c == L'\\' ? L'/' : static_cast<wchar_t>(towlower(c)); });
  HANDLE m = CreateMutexW(nullptr, FALSE, (L"Local\\varnook " + path).c_str());
  if (!m) return false;
  DWORD got = WaitForSingleObject(m, 0);
  if (got == WAIT_TIMEOUT) {
    waiting();
    got = WaitForSingleObject(m, INFINITE);
  }
  return got == WAIT_OBJECT_0 || got == WAIT_ABANDONED;
}

namespace {

// Read on the writing thread too: an atomic that needs no lock, as a signal handler may use.
std::atomic<int> caught = 0;
static_assert(std::atomic<int>::is_always_lock_free);

extern "C" void onstop(int sig) { caught = sig; }

}  // namespace

void catchstops() {
  for (int sig : {SIGINT, SIGTERM, SIGBREAK})
    if (std::signal(sig, onstop) == SIG_IGN) std::signal(sig, SIG_IGN);
}

int stopsignal() { return caught; }

void endby(int sig) {
  std::signal(sig, SIG_DFL);
  std::raise(sig);
  std::_Exit(3);
}

// Windows has no call that starts a file's disk writes without waiting for them.
bool writeout(std::FILE*, std::uint64_t, std::uint64_t) { return true; }

unsigned cpus() { return std::thread::hardware_concurrency(); }

namespace {

// A name as the system's wide calls take it, from the code page of the command line.
std::wstring wide(const std::string& s) {
  std::wstring w(s.size() + 1, L'\0');
  const int n = MultiByteToWideChar(CP_ACP, 0, s.c_str(), -1, w.data(), static_cast<int>(w.size()));
  w.resize(n > 0 ? static_cast<std::size_t>(n - 1) : 0);
  return w;
}

}  // namespace

bool tell(std::FILE* f, std::string_view s) {
  HANDLE h = reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(f)));
  DWORD mode = 0;
  if (h == INVALID_HANDLE_VALUE || !GetConsoleMode(h, &mode))
    return std::fwrite(s.data(), 1, s.size(), f) == s.size();
  if (s.empty()) return true;
  std::wstring w(s.size(), L'\0');
  const int n = MultiByteToWideChar(CP_UTF8, 0, s.data(), static_cast<int>(s.size()), w.data(),
                                    static_cast<int>(w.size()));
  if (n <= 0) return false;
  std::fflush(f);  // what went before through the stream comes first
  for (int done = 0; done < n;) {
    DWORD wrote = 0;
    if (!WriteConsoleW(h, w.data() + done, static_cast<DWORD>(n - done), &wrote, nullptr) ||
        wrote == 0)
      return false;
    done += static_cast<int>(wrote);
  }
  return true;
}

std::FILE* createbeside(const std::string& target, std::string& name, bool text) {
  for (unsigned n = 0; n < 1000; ++n) {
    const std::string temp = target + ".new" + std::to_string(n);
    const int fd =
        _wopen(wide(temp).c_str(), _O_CREAT | _O_EXCL | _O_WRONLY | (text ? _O_TEXT : _O_BINARY),
               _S_IREAD | _S_IWRITE);
    if (fd >= 0) {
      name = temp;
      return _fdopen(fd, text ? "w" : "wb");
    }
    if (errno != EEXIST) break;
  }
  return nullptr;
}

bool syncout(std::FILE* f) { return _commit(_fileno(f)) == 0; }

bool replace(const std::string& from, const std::string& to) {
  if (MoveFileExW(wide(from).c_str(), wide(to).c_str(),
                  MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
    return true;
  errno = GetLastError() == ERROR_ACCESS_DENIED ? EACCES : EIO;
  return false;
}

std::string resolved(const std::string& target) { return target; }

bool special(const std::string& target) {
  HANDLE h =
      CreateFileW(wide(target).c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                  nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) return false;
  const bool disk = GetFileType(h) == FILE_TYPE_DISK;
  CloseHandle(h);
  return !disk;
}

bool binaryout() { return _setmode(_fileno(stdout), _O_BINARY) != -1; }

}  // namespace varnook::platform
