// What the workbook module gives to the program that loads it (found by bookcallsname).
#include "vdump/book/books.h"

extern "C" {
extern const varnook::bookcalls varnook_bookcalls;
const varnook::bookcalls varnook_bookcalls{varnook::writebook, varnook::recoverbook};
}
