// Windows.
#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>
#include <windows.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <system_error>
#include <thread>

#include "platform/platform.h"
#include "platform/stops.h"

namespace varnook::platform {

namespace {

// The volume and index that tell a file apart, of an open handle.
bool identity(HANDLE h, BY_HANDLE_FILE_INFORMATION& info) {
  return h != INVALID_HANDLE_VALUE && GetFileInformationByHandle(h, &info);
}

}  // namespace

namespace {

fileid idof(const BY_HANDLE_FILE_INFORMATION& info) {
  return {info.dwVolumeSerialNumber,
          (static_cast<std::uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow};
}

HANDLE handleof(std::FILE* f) { return reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(f))); }

// The descriptor fd as a stream of mode, once it is known to be no pipe, whose reading or writing
// could block for ever: a file of a disk or a device such as the console or NUL.
std::FILE* stream(int fd, const char* mode) {
  if (fd < 0) return nullptr;
  const DWORD type = GetFileType(reinterpret_cast<HANDLE>(_get_osfhandle(fd)));
  std::FILE* f = type == FILE_TYPE_DISK || type == FILE_TYPE_CHAR ? _fdopen(fd, mode) : nullptr;
  if (!f) {
    _close(fd);
    errno = EINVAL;
  }
  return f;
}

}  // namespace

bool idof(std::FILE* f, fileid& id) {
  BY_HANDLE_FILE_INFORMATION info;
  if (!identity(handleof(f), info)) return false;
  id = idof(info);
  return true;
}

named idof(const std::string& name, fileid& id) {
  HANDLE h = CreateFileA(name.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                         nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (h == INVALID_HANDLE_VALUE) {
    DWORD e = GetLastError();
    return e == ERROR_FILE_NOT_FOUND || e == ERROR_PATH_NOT_FOUND ? named::no : named::unknown;
  }
  BY_HANDLE_FILE_INFORMATION info;
  const bool known = identity(h, info);
  CloseHandle(h);
  if (!known) return named::unknown;
  id = idof(info);
  return named::yes;
}

std::FILE* openin(const std::string& name) {
  return stream(_open(name.c_str(), _O_RDONLY | _O_BINARY), "rb");
}

std::int64_t links(std::FILE* f) {
  BY_HANDLE_FILE_INFORMATION info;
  if (!identity(reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(f))), info)) return -1;
  return static_cast<std::int64_t>(info.nNumberOfLinks);
}

std::FILE* openout(const std::string& name) {
  return stream(_open(name.c_str(), _O_WRONLY | _O_CREAT | _O_BINARY, _S_IREAD | _S_IWRITE), "wb");
}

std::ptrdiff_t readsome(std::FILE* f, char* buf, std::size_t n) {
  return _read(_fileno(f), buf, static_cast<unsigned>(std::min<std::size_t>(n, 1u << 30)));
}

std::int64_t filesize(std::FILE* f) { return _filelengthi64(_fileno(f)); }

bool truncate(std::FILE* f, std::uint64_t size) {
  // Buffered bytes are flushed first, or they would land in the file after the cut. The seek then
  // moves the position to the new end, so that the next write leaves no gap.
  return std::fflush(f) == 0 && _chsize_s(_fileno(f), static_cast<__int64>(size)) == 0 &&
         std::fseek(f, 0, SEEK_END) == 0;
}

namespace {

// Waits, looking again every 20 ms, until tryget holds or a stop signal comes.
template <class F>
lockgot waitfor(F tryget, onwait waiting) {
  waiting(0, false);
  for (;;) {
    Sleep(20);
    if (stopsignal()) return lockgot::stopped;
    if (tryget()) return lockgot::held;
  }
}

}  // namespace

// A named mutex of the folder's full path: a kernel object, not a file, released when the
// process ends.
lockgot lockfolder(onwait waiting) {
  if (stopsignal()) return lockgot::stopped;
  std::error_code ec;
  std::wstring path = std::filesystem::absolute(".", ec).wstring();
  if (ec) return errno = EINVAL, lockgot::failed;
  std::transform(path.begin(), path.end(), path.begin(),
                 [](wchar_t c) { return c == L'\\' ? L'/' : static_cast<wchar_t>(towlower(c)); });
  HANDLE m = CreateMutexW(nullptr, FALSE, (L"Local\\varnook " + path).c_str());
  if (!m) return errno = EACCES, lockgot::failed;
  auto tryget = [m] {
    const DWORD got = WaitForSingleObject(m, 0);
    return got == WAIT_OBJECT_0 || got == WAIT_ABANDONED;
  };
  return tryget() ? lockgot::held : waitfor(tryget, waiting);
}

// A byte far past any file's end, locked: it keeps other runs from the lock without keeping any
// reader from the file's bytes, as a lock of the bytes themselves would.
lockgot lockfile(std::FILE* f, onwait waiting) {
  if (stopsignal()) return lockgot::stopped;
  HANDLE h = handleof(f);
  auto tryget = [h] {
    OVERLAPPED at{};
    at.Offset = 0xFFFFFFFE;
    at.OffsetHigh = 0x7FFFFFFF;
    return LockFileEx(h, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &at) != 0;
  };
  if (tryget()) return lockgot::held;
  if (GetLastError() != ERROR_LOCK_VIOLATION && GetLastError() != ERROR_IO_PENDING)
    return errno = EACCES, lockgot::failed;
  return waitfor(tryget, waiting);
}

void catchstops() {
  for (int sig : {SIGINT, SIGTERM, SIGBREAK})
    if (std::signal(sig, onstop) == SIG_IGN) std::signal(sig, SIG_IGN);
}

void endby(int sig) {
  std::signal(sig, SIG_DFL);
  std::raise(sig);
  // Reached only if raise returns; 3 is also the exit code of the runtime's default signal action.
  std::_Exit(3);
}

// Windows has no call that starts a file's disk writes without waiting for them.
bool writeout(std::FILE*, std::uint64_t, std::uint64_t) { return true; }

unsigned cpus() { return std::thread::hardware_concurrency(); }

namespace {

// A name as the system's wide calls take it, from the code page of the command line.
std::wstring wide(const std::string& s) {
  std::wstring w(s.size() + 1, L'\0');
  // Length -1 converts the terminating null too and counts it: "abc" gives n = 4, and w is cut to
  // 3. A failed conversion gives 0 and so an empty name.
  const int n = MultiByteToWideChar(CP_ACP, 0, s.c_str(), -1, w.data(), static_cast<int>(w.size()));
  w.resize(n > 0 ? static_cast<std::size_t>(n - 1) : 0);
  return w;
}

}  // namespace

bool tell(std::FILE* f, std::string_view s) {
  HANDLE h = reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(f)));
  DWORD mode = 0;
  // GetConsoleMode fails for a file or a pipe, which sends those down the plain byte path.
  if (h == INVALID_HANDLE_VALUE || !GetConsoleMode(h, &mode))
    return std::fwrite(s.data(), 1, s.size(), f) == s.size();
  // MultiByteToWideChar rejects a length of 0, which would look like a failure below.
  if (s.empty()) return true;
  // One unit per byte is enough: a two-byte character becomes one UTF-16 unit, a four-byte one
  // becomes two.
  std::wstring w(s.size(), L'\0');
  const int n = MultiByteToWideChar(CP_UTF8, 0, s.data(), static_cast<int>(s.size()), w.data(),
                                    static_cast<int>(w.size()));
  if (n <= 0) return false;
  std::fflush(f);  // what went before through the stream comes first
  for (int done = 0; done < n;) {
    DWORD wrote = 0;
    // A call may write only part of the text, so the loop goes on from done; a call that writes
    // nothing ends it, as it would otherwise spin forever.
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
    // _O_EXCL makes the open fail when the name exists, so a file already there is never reused:
    // if .new0 is taken, .new1 is tried next.
    const int fd =
        _wopen(wide(temp).c_str(), _O_CREAT | _O_EXCL | _O_WRONLY | (text ? _O_TEXT : _O_BINARY),
               _S_IREAD | _S_IWRITE);
    if (fd >= 0) {
      name = temp;
      return _fdopen(fd, text ? "w" : "wb");
    }
    // Another name helps only against EEXIST; any other error would just repeat.
    if (errno != EEXIST) break;
  }
  return nullptr;
}

bool syncout(std::FILE* f) { return _commit(_fileno(f)) == 0; }

bool stateof(const std::string& name, filestate& st) {
  st = {};
  HANDLE h =
      CreateFileW(wide(name).c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                  nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (h == INVALID_HANDLE_VALUE) {
    const DWORD e = GetLastError();
    errno = EACCES;
    return e == ERROR_FILE_NOT_FOUND || e == ERROR_PATH_NOT_FOUND;
  }
  BY_HANDLE_FILE_INFORMATION info;
  const bool known = identity(h, info);
  CloseHandle(h);
  if (!known) return errno = EIO, false;
  st.exists = true;
  st.id = idof(info);
  st.size = (static_cast<std::uint64_t>(info.nFileSizeHigh) << 32) | info.nFileSizeLow;
  st.changed = static_cast<std::int64_t>(
      (static_cast<std::uint64_t>(info.ftLastWriteTime.dwHighDateTime) << 32) |
      info.ftLastWriteTime.dwLowDateTime);
  st.links = info.nNumberOfLinks;
  return true;
}

// A new file gets the permissions of its folder, as any file made there: Windows keeps no mode
// or owner that could be copied as such.
bool dress(const std::string&, const filestate&) { return true; }

bool replace(const std::string& from, const std::string& to) {
  if (MoveFileExW(wide(from).c_str(), wide(to).c_str(),
                  MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
    return true;
  // MoveFileExW reports through GetLastError, so errno is set here for callers that read it.
  errno = GetLastError() == ERROR_ACCESS_DENIED ? EACCES : EIO;
  return false;
}

std::string resolved(const std::string& target) { return target; }

void removeonstop(const char*) {}

bool notondisk(const std::string& target) {
  HANDLE h =
      CreateFileW(wide(target).c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                  nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) return false;
  const bool disk = GetFileType(h) == FILE_TYPE_DISK;
  CloseHandle(h);
  return !disk;
}

// In text mode each line feed would go out as a carriage return and a line feed.
bool binaryout() { return _setmode(_fileno(stdout), _O_BINARY) != -1; }

}  // namespace varnook::platform
