// Workbooks in a build without the libraries that read and write them (libxlsxwriter, libzip,
// expat): the call says so.
#include "vdump/book/books.h"

namespace varnook {

const bookcalls* books(std::string& why) {
  why =
      "workbooks are not in this build of vdump (it was built without libxlsxwriter, libzip and "
      "expat): use --csv, or the Linux build";
  return nullptr;
}

}  // namespace varnook
