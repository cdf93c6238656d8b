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

#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <string_view>
#include <thread>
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

// True when the entries named a and b both exist and are the same file, links followed.
bool samefile(const std::string& a, const std::string& b);

// Whether the open file f is the entry named name, links followed: no when there is no such
// entry, unknown when it cannot be told.
enum class same { no, yes, unknown };
same isfile(std::FILE* f, const std::string& name);

// Opens the file named name for writing in binary, creating it when there is none and leaving it
// as it was otherwise: null when it cannot be opened or created.
std::FILE* openout(const std::string& name);

// The size of the open file f in bytes, or -1 when it cannot be told.
std::int64_t filesize(std::FILE* f);

// The names (hard links) that the open file f has, or -1 when it cannot be told.
std::int64_t links(std::FILE* f);

// Cuts the open file f, flushed, to its first size bytes: false when it cannot.
bool truncate(std::FILE* f, std::uint64_t size);

// Takes the lock that lets one run at a time write the compiled files of the current folder,
// for as long as the process lives, calling waiting once first when another process holds it
// and then waiting for it. No file is left in the folder for it. False when the system gives no
// such lock here: the run then goes on without it.
bool lockfolder(const std::function<void()>& waiting);

// From now on an interrupt, a termination or a hang-up only sets what stopsignal returns, except
// where the process was started with that signal ignored, which it keeps.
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

// Starts f on t: false when the system gives no thread, or the platform has none.
bool startthread(std::thread& t, std::function<void()> f);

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

// Renames the file from over the file to, which it replaces at once, after giving it the
// permissions of to where to exists: false, with errno set, if it cannot.
bool replace(const std::string& from, const std::string& to);

// The file that target names, a link followed so that replacing the file keeps the link; target
// itself where it is no link.
std::string resolved(const std::string& target);

// True when target exists and is no file of a disk (a device such as /dev/null or NUL, a pipe),
// which nothing can be renamed over.
bool special(const std::string& target);

// Makes standard output take bytes as they are, with no line-end translation: false if it
// cannot.
bool binaryout();

}  // namespace varnook::platform
