// What differs between the systems the programs run on, behind one small interface: each
// platform has one file here that supplies all of it (posix.cpp, windows.cpp, wasm.cpp), and the
// build picks that file. A new platform supplies these functions and nothing else.
//
// DOS is the one port that cannot: freestanding, with no C library, no std::FILE, no thread and
// no allocation. Its port, platform/dos/, supplies instead what vcompile alone needs of a system
// (int21.h: open, create, read, write, size, truncate and close over DOS's handles, and the
// operator's stop; files.h: a source and a sink over them), and vcompile/dos.cpp gives the
// driver its files over it as vcompile/main.cpp does over this interface. Both give the driver
// a size and a truncate (filesize and truncate here), over which it cuts an output back to its
// last whole record. No file of platform/ includes a program's.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

namespace varnook::platform {

// Finds the entry of the current directory whose name is upper without regard to ASCII case:
// the lower-case name first, then the upper-case name, then the first in byte order. Sets name
// to it, or to empty when there is none; returns false when the directory could not be read.
bool findname(std::string_view upper, std::string& name);

// Finds every entry of the directory dir whose name is upper without regard to ASCII case, in the
// order in which findname prefers them; returns false when the directory could not be read.
bool findnames(const std::string& dir, std::string_view upper, std::vector<std::string>& names);

// What the entry named name is, links followed: none (or one that cannot be looked at), a
// directory, or anything else (a file, a device).
enum class entry { none, directory, other };
entry whatis(const std::string& name);

// Where the last part of path, the entry's own name, begins: after its directory and the
// separator, as the system spells them.
std::size_t namepart(const std::string& path);

// What tells one file from another, links followed: its device (or volume) and its index there.
// Both count: two devices may each have a file of the same index.
struct fileid {
  std::uint64_t dev = 0, ino = 0;
  bool operator==(const fileid&) const = default;
};

// The identity of the open file f: false when it cannot be told.
bool idof(std::FILE* f, fileid& id);

// Whether there is an entry named name, links followed, and then its identity in id: no when
// there is none, unknown when it cannot be told.
enum class named : std::uint8_t { no, yes, unknown };
named idof(const std::string& name, fileid& id);

// True when the entries named a and b both exist and are the same file, links followed.
bool samefile(const std::string& a, const std::string& b);

// Opens the file named name for reading in binary: null, with errno set, when it cannot be
// opened, or when it is a folder, a pipe or a socket, whose reading could block a run for ever
// (a device, such as a terminal, is read).
std::FILE* openin(const std::string& name);

// Opens the file named name for writing in binary, creating it when there is none and leaving it
// as it was otherwise: null, with errno set, when it cannot be opened or created, or when it is a
// folder, a pipe or a socket.
std::FILE* openout(const std::string& name);

// Reads at most n bytes of the open file f into buf with one call of the system, past the stream's
// own buffer, which is never used: the count read, 0 at the end, or -1 with errno set (EINTR
// where a signal cut the read short). A terminal gives a line a read.
std::ptrdiff_t readsome(std::FILE* f, char* buf, std::size_t n);

// The size of the open file f in bytes, or -1 when it cannot be told.
std::int64_t filesize(std::FILE* f);

// The names (hard links) that the open file f has, or -1 when it cannot be told.
std::int64_t links(std::FILE* f);

// Cuts the open file f, flushed, to its first size bytes: false when it cannot.
bool truncate(std::FILE* f, std::uint64_t size);

// How a lock was had: held until the process ends (or the file is closed); nosuchlock where the
// platform has no such lock (one program at a time); failed when the system's call failed, with
// errno set: the run then goes on without it, saying so; stopped when a stop signal came before
// it was had, and it was then not taken.
enum class lockgot : std::uint8_t { held, nosuchlock, failed, stopped };

// Told once, before waiting, when another process holds a lock: holder is its process id, or 0
// where the system does not tell; shared when it holds the lock shared, as a reader does.
using onwait = void (*)(long holder, bool shared);

// Takes the lock that lets one run at a time write the compiled files of the current folder,
// calling waiting first when another process holds it, then waiting for it. No file is left in
// the folder for it; a reader that takes it shared waits for a run to end, and a run waits for
// the readers that hold it.
lockgot lockfolder(onwait waiting);

// Takes the lock of the open file f itself, for as long as it stays open, calling waiting first
// when another process holds it: two folders that share a compiled file by a link write it one
// after the other.
lockgot lockfile(std::FILE* f, onwait waiting);

// From now on an interrupt, a termination or a hang-up only sets what stopsignal returns, and
// ends any call that blocks (a read of a terminal, a wait for a lock), except where the process
// was started with that signal ignored, which it keeps.
void catchstops();
// The signal caught since catchstops, or 0.
int stopsignal();
// Ends the process by signal sig, as the signal itself would have.
[[noreturn]] void endby(int sig);

// Starts the disk writes of the n bytes of f from byte at, and waits for none of them: false only
// if data was lost. Where the system has no such call, or the file cannot be written out this way
// (a device), there is nothing to do.
bool writeout(std::FILE* f, std::uint64_t at, std::uint64_t n);

// The processors this process may run on, 0 when unknown.
unsigned cpus();

// A thread that startthread started: what it holds is the platform's own.
struct thread;
// Starts run(arg) on a thread of its own, to which no stop signal goes, so that a signal ends
// the call that blocks on the thread that reads: null when the system gives no thread, or the
// platform has none.
thread* startthread(void (*run)(void*), void* arg);
// Waits for t to end, and frees it.
void jointhread(thread* t);
// Sleeps while word holds old, until wakeone is called on it; may also return for no reason, so
// that the caller looks again. One file, sleeps.cpp, supplies both for every hosted platform.
void sleepon(const std::atomic<std::uint32_t>& word, std::uint32_t old);
// Wakes one thread that sleeps on word, if any does.
void wakeone(std::atomic<std::uint32_t>& word);

// Writes the UTF-8 text s to f (standard output or standard error): false if it could not all
// be written. Where f is a console that would show UTF-8 bytes as characters of another code page
// (Windows), the characters of s are written as such, so that the console shows them; a file or
// a pipe gets the bytes of s as they are, on every system.
bool tell(std::FILE* f, std::string_view s);

// What newfile (platform/newfile.h) needs of the system, to write a file beside its target and
// rename it over the target when it is whole.

// Creates a file of a new name in the folder of target, open for writing bytes (with text, each
// line feed as the system's line end): its stream, with name set to it; or null with errno set.
std::FILE* createbeside(const std::string& target, std::string& name, bool text);

// Writes what was written to f out to the disk, and waits for it: false if it could not be.
bool syncout(std::FILE* f);

// What a file was when a new file was made to replace it: whether there was one, and then its
// identity, size, time of last change, mode, owner and count of names (hard links).
struct filestate {
  bool exists = false;
  fileid id;
  std::uint64_t size = 0;
  std::int64_t changed = 0;  // in nanoseconds
  unsigned mode = 0, links = 0;
  long owner = -1, group = -1;  // -1 where the system has none
  bool operator==(const filestate&) const = default;
};

// What the file named name is now, links followed: false, with errno set, when that cannot be
// told (a file that does not exist can be: exists is then false).
bool stateof(const std::string& name, filestate& st);

// Gives the file named name the mode and owner of was, where the system keeps them so (not
// Windows, where a new file has the permissions of its folder): false, with errno set, if it
// cannot (a user who may not give a file to another, say).
bool dress(const std::string& name, const filestate& was);

// Renames the file from over the file to, which it replaces at once: false, with errno set, if it
// cannot.
bool replace(const std::string& from, const std::string& to);

// The file that target names, links followed, so that replacing it keeps the links; a link to
// nothing gives the file that it would name, which is then made; target itself where it is no
// link.
std::string resolved(const std::string& target);

// Names the new file that a stop signal (an interrupt, a termination, a hang-up) removes before
// the process ends by that signal, or none with null; where the process catches these signals
// itself (catchstops) or was started with one ignored, that stays as it was. Not on Windows.
void removeonstop(const char* name);

// True when target exists and is no file of a disk (a device such as /dev/null or NUL, a pipe),
// which nothing can be renamed over.
bool notondisk(const std::string& target);

// Makes standard output take bytes as they are, with no line-end translation: false if it
// cannot.
bool binaryout();

}  // namespace varnook::platform
