// The workbook code as vdump reaches it: a module of its own (with the libraries that read and
// write workbooks), loaded only when a workbook is read or written, so that a run that uses none
// does not carry those libraries.
#pragma once

#include <string>

#include "vdump/book/read.h"
#include "vdump/book/write.h"

namespace varnook {

// The calls of the module, which it gives under the name bookcallsname. The module resolves the
// rest of vdump from the program that loads it, so that there is one copy of every global.
struct bookcalls {
  decltype(&writebook) write;
  decltype(&recoverbook) recover;
};

inline constexpr const char* bookcallsname = "varnook_bookcalls";

// The workbook code, loaded at the first call: null where it cannot be (a build without
// workbooks, a module missing or broken), with why set to what to tell the operator.
const bookcalls* books(std::string& why);

}  // namespace varnook
