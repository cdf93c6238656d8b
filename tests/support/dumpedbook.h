// The control file of a workbook held in memory, as vdump writes it, for the tests and the
// fuzzer of the workbook reader: checked in a first reading, written in a second.
#pragma once

#include <string_view>
#include <utility>

#include "common/walk.h"
#include "tests/support/dumped.h"
#include "vdump/book/read.h"

namespace varnook {

inline sheetrecovered recoveredbook(std::string_view bytes, std::string_view sheet,
                                    const sheetopts& o, std::string_view from) {
  memrecords book(bytes, from);
  sheetrun first = recoverbook(book, sheet, o, from);
  if (first.faults) return {{}, std::move(first.no), first.faults, std::move(first.notes)};
  stringsink out;
  sheetrun second = recoverbook(book, sheet, o, from, &out, first.records);
  if (second.faults) out.text.clear();
  return {std::move(out.text), std::move(second.no), second.faults, std::move(first.notes)};
}

}  // namespace varnook
