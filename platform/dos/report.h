// The report on standard output, written as DOS programs write text: each line feed goes out
// as a carriage return and a line feed.
#pragma once

#include <cstdint>
#include <string_view>

// Writes s to standard output. Once a write has failed (output redirected to a full disk),
// reportfailed is true.
void say(std::string_view s);

// Writes a, b and a line end.
void say(std::string_view a, std::string_view b);

// Writes n in decimal.
void saynumber(std::uint64_t n);

// True when some of the report could not be written.
bool reportfailed();
