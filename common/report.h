// What the programs say: their output on standard output, their complaints on standard error,
// and the check at the end that the output was not lost.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

namespace varnook {

// Writes s to f (standard output or standard error): false if it could not all be written.
using writer = bool (*)(std::FILE* f, std::string_view s);

// Makes say and complain write through w, such as the platform's writer for a console, which
// shows the characters where the bytes as they are would show in another code page. Until then
// they write the bytes as they are.
void sayby(writer w);

// Writes s to standard output as it is.
void say(std::string_view s);

// Writes "program: what" and a line end to standard error.
void complain(std::string_view program, std::string_view what);

// Writes the complaint about a wrong command line, which the program's --help explains.
void usage(std::string_view program, std::string_view what);

// "what: " and the system's message for the error number err: "can't open: Permission denied".
std::string syserror(std::string_view what, int err);

// n and what, in the plural unless n is 1: "1 record", "3 records".
std::string count(std::uint64_t n, std::string_view what);

// Flushes standard output at the end of a run: false if anything written to it was lost.
bool stdoutok();

}  // namespace varnook
