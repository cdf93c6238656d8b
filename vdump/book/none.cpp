// Workbooks in a build without the libraries that read and write them (libxlsxwriter, libzip,
// expat): every call says so.
#include "vdump/book/read.h"
#include "vdump/book/write.h"

namespace varnook {

const bool workbooks = false;
const std::string_view noworkbooks =
    "workbooks are not in this build of vdump (it was built without libxlsxwriter, libzip and "
    "expat): use --csv, or the Linux build";

namespace {

sheetrun none() {
  sheetrun run;
  run.no.push_back({0, 0, "", std::string(noworkbooks)});
  run.faults = 1;
  return run;
}

}  // namespace

bookwritten writebook(const kind&, recordbytes&, std::string_view, textsink&) {
  bookwritten w;
  w.trouble = noworkbooks;
  return w;
}

sheetrun recoverbook(recordbytes&, std::string_view, const sheetopts&, std::string_view, textsink*,
                     std::uint64_t) {
  return none();
}

}  // namespace varnook
