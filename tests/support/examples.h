// The shipped examples' control files, for tests built with EXAMPLES, the folder that holds them.
#pragma once

#include <filesystem>
#include <map>
#include <string>

#include "tests/support/run.h"

namespace varnook {

inline constexpr const char* examplenames[] = {"CATALOG.CTL", "PAYMETH.CTL", "SHIPPERS.CTL"};

// Their bytes, by name.
inline std::map<std::string, std::string> examples() {
  std::map<std::string, std::string> f;
  for (const char* n : examplenames) f[n] = slurp(std::filesystem::path(EXAMPLES) / n);
  return f;
}

// Copies them into the folder to.
inline void copyexamples(const std::filesystem::path& to) {
  for (const char* n : examplenames)
    std::filesystem::copy_file(std::filesystem::path(EXAMPLES) / n, to / n);
}

}  // namespace varnook
