// What changed between two files of records of one kind, item by item and field by field.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "common/textsink.h"
#include "platform/threaded.h"
#include "vdump/diffform.h"
#include "vdump/options.h"
#include "vdump/side.h"

namespace varnook {

struct diffed {
  int status;                 // 0 when the records are the same, 1 when they differ, 2 on trouble
  std::string file, trouble;  // for status 2: the file at fault (empty: the output), and why
  tally t;
};

// Files of more records than this are not compared, to keep the memory bounded.
constexpr std::uint64_t maxrecords = 1 << 22;

// Compares the records of old and now, both opened, of one kind, giving put what changed in
// form f, in pieces; put failing ends the comparison.
// Items are lined up by their content (see align); an item with the same key (the text fields
// that open it) in the same gap is shown as changed, field by field, all others as removed or
// added. The numbers are the items' places in their file, from 1, as the shop numbers them.
// A CSV is in the given form of CSV. A file of more than limit records is trouble. The two
// files are first read at once, one on a thread of t's where one is given.
diffed diff(side& old, side& now, diffform f, textsink& put, csvform form = csvform::plain,
            std::uint64_t limit = maxrecords, threading t = {});

// Compares the two files that o names, in the form it asks for, as diff does. Each is a control
// file when its name is one of the shop's (CATALOG.CTL and so on) or ends in .ctl, any case; the
// kind of both is --type's, or else told by each name, or by the other's where one tells none.
diffed difffiles(const dumpoptions& o, textsink& put);

}  // namespace varnook
