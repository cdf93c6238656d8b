// What the workbook module gives to the program that loads it.
#include "vdump/book/books.h"

extern "C" {
// NOLINTNEXTLINE(cppcoreguidelines-avoid-non-const-global-variables): it is const
extern const varnook::bookcalls varnook_bookcalls;
const varnook::bookcalls varnook_bookcalls{varnook::writebook, varnook::recoverbook};
}
