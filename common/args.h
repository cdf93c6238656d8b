// What every program's command line has: file names, "--" after which every argument is one,
// --help (-h), --type, and an option's value given as --name=value or --name value. Each
// program reads its own options over this (vdump/options.h, vcheck/options.h).
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "common/kinds.h"

namespace varnook {

struct arguments {
  bool help = false;
  const kind* type = nullptr;  // --type: the kind of every file; else told by each name
  std::vector<std::string> files;
  std::string error;  // what is wrong with the command line; empty when nothing is
};

// The value of the option being read, named as given (--type, -o): the text after its '=' or
// the next argument, or empty when there is none.
using optionvalue = std::function<std::string(std::string_view name)>;

// A program's own options: true when it knows the option a, which it may give a value and
// whose mistakes it writes into error.
using ownoptions = std::function<bool(const std::string& a, const optionvalue& value)>;

// Reads the arguments after the program's name into o, handing each option it does not share
// to own; an option that own does not know either is an error. Stops at the first error.
void scan(const std::vector<std::string>& args, arguments& o, const ownoptions& own);

}  // namespace varnook
