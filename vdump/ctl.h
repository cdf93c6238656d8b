// Recovering a control file from a compiled file: the lines that compile back to exactly
// the same bytes.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "common/kinds.h"
#include "common/realchars.h"
#include "common/textsink.h"
#include "common/walk.h"
#include "platform/threaded.h"

namespace varnook {

// Why a compiled file has no control file: the record (from 1) and the field that no line
// can give, with the reason.
struct refusal {
  std::uint64_t record;
  std::string field;  // empty when the record as a whole is at fault
  std::string why;
};

struct recovered {
  std::optional<refusal> no;  // set when there is none
  walked read;                // how the reading of the compiled file ended
};

// Why the field a slot fills in rec cannot be given by a data line; empty if it can.
std::string unwritable(const unsigned char* rec, const target& s);

// Gives out the control file that compiles to the records of bytes, headed by a comment naming
// them, once it has proved so by compiling it as it is made; gives out nothing when there is
// none. The bytes are read once, each record at a time (twice where their size is not known:
// once to count them); the control file is held until proved. Without held, it goes to out as
// it is made, for an output dropped on a refusal (a new file that replaces its target only when
// whole).
// The lines are made on a thread of t's while the compiler reads them, where one is given.
recovered recover(const kind& k, recordbytes& bytes, textsink& out, bool held = true,
                  threading t = {});

// The comment lines that head the control file of n records recovered from the file from.
std::string heading(const kind& k, std::string_view from, std::uint64_t n);

// The most bytes putlines writes for a record of k.
std::size_t linesmost(const kind& k);

// Writes at out, which has room for linesmost(k) bytes, the lines of the record at rec, record
// nr (from 1) of its file, and moves out past them; or returns why no lines give it. With spelt,
// its reals are spelt from the texts it keeps.
std::optional<refusal> putlines(const kind& k, const unsigned char* rec, std::uint64_t nr,
                                char*& out, realspellings* spelt);

// Appends to text the lines of the record at rec, record nr (from 1) of its file; or returns
// why no lines give it, and appends nothing. With spelt, its reals are spelt from the texts it
// keeps.
std::optional<refusal> recordlines(const kind& k, const unsigned char* rec, std::uint64_t nr,
                                   std::string& text, realspellings* spelt = nullptr);

// The first record and field where compiling the control file made of the records of bytes,
// behind heading, from a fresh working record does not give them, if any.
std::optional<refusal> differs(const kind& k, recordbytes& bytes, std::string_view heading);

}  // namespace varnook
