// DOS's own calls (INT 21h), the whole of what VCOMPILE.COM asks of the system. A handle
// is what DOS gives for an open file; 1 is standard output.
#pragma once

#include <cstdint>

namespace varnook::dos {

constexpr int stdouthandle = 1;

// Opens the file named by the NUL-terminated name for reading (function 3Dh): its handle, or
// -1 when DOS refuses.
int open(const char* name);

// Creates the file named by name, or truncates it to empty if it exists (function 3Ch): its
// handle, open for writing, or -1 when DOS refuses.
int create(const char* name);

// Reads up to n bytes into buf (function 3Fh): how many, 0 at the end of the file, -1 on a
// read error.
std::int32_t read(int handle, void* buf, std::uint16_t n);

// Writes n bytes from buf (function 40h): how many DOS took, fewer than n when the disk is
// full, -1 on an error. REQUIRES n > 0: a write of 0 bytes truncates the file where it stands.
std::int32_t write(int handle, const void* buf, std::uint16_t n);

// Closes the handle (function 3Eh), writing out DOS's buffers: false when DOS refuses.
bool close(int handle);

// The size of the open file in bytes (function 42h, from its end), leaving the position there:
// -1 when DOS refuses.
std::int32_t size(int handle);

// Cuts the open file to its first n bytes (function 42h to byte n, then function 40h with no
// bytes, which DOS takes as the order to end the file there): false when DOS refuses.
bool truncate(int handle, std::uint32_t n);

// From now on a Ctrl-C or Ctrl-Break (INT 23h) only sets what stopped returns, and a critical
// error (INT 24h: a drive not ready, a write-protected disk) fails the call that met it, which
// then reports a refusal as any other. DOS before 3.1 has no Fail: it keeps its own question.
// DOS puts both vectors back from the PSP when the program ends, however it ends.
void catchstops();

// True once a Ctrl-C or Ctrl-Break came after catchstops.
bool stopped();

}  // namespace varnook::dos
