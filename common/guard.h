// The programs' main: memory running out (for a file name, a row of a sheet) is said as any
// other trouble, never left to abort the program.
#pragma once

namespace varnook {

// Returns run(argc, argv); if memory runs out, flushes standard output, writes "program: out of
// memory" and a line end to standard error without allocating, and returns nomemory.
int guard(const char* program, int nomemory, int (*run)(int argc, char** argv), int argc,
          char** argv);

}  // namespace varnook
