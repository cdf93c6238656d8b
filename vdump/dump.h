// One file shown in the form the command line asks for.
#pragma once

#include <string>

#include "vdump/options.h"
#include "vdump/output.h"

namespace varnook {

// Shows the file named name (a compiled file, or with --ctl a sheet), with a heading line
// naming it where heading, after a blank line where gap: returns its exit status. Nothing is
// written for a file that cannot be opened, is too large, is not whole records or is not of a kind
// that can be shown.
int dump(const dumpoptions& o, const std::string& name, bool heading, bool gap, output& out);

}  // namespace varnook
