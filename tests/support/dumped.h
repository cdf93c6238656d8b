// vdump's forms of records made into strings, as the tests and fuzzers compare them.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/textsink.h"
#include "common/walk.h"
#include "core/bytes.h"
#include "vdump/csv.h"
#include "vdump/ctl.h"
#include "vdump/json.h"
#include "vdump/sheet.h"
#include "vdump/table.h"

namespace varnook {

// Text gathered in a string.
class stringsink final : public textsink {
 public:
  bool put(std::string_view s) override {
    text += s;
    return true;
  }
  std::string text;
};

// The table of the whole records in bytes.
inline std::string table(const kind& k, std::string_view bytes) {
  memrecords m(bytes, "");
  stringsink out;
  table(k, m, out);
  return out.text;
}

// The whole records in bytes as CSV.
inline std::string csv(const kind& k, std::string_view bytes, csvform form = csvform::plain) {
  memrecords m(bytes, "");
  stringsink out;
  csv(k, m, out, form);
  return out.text;
}

// The whole records in bytes, named from, as one JSON document.
inline std::string json(const kind& k, std::string_view bytes, std::string_view from) {
  memrecords m(bytes, from);
  stringsink out;
  json(k, m, out);
  return out.text;
}

struct textrecovered {
  std::string text;           // the control file, empty when refused
  std::optional<refusal> no;  // set when there is none
  walked read;                // how the reading of the compiled file ended
};

// The control file that compiles to bytes, headed by a comment naming the file from.
inline textrecovered recover(const kind& k, std::string_view bytes, std::string_view from) {
  memrecords m(bytes, from);
  stringsink out;
  recovered r = recover(k, m, out);
  return {r.no ? std::string() : std::move(out.text), r.no, r.read};
}

struct sheetrecovered {
  std::string text;                // the control file, empty when refused
  std::vector<cellat> no;          // the first faults, when there is none
  std::uint64_t faults = 0;        // all of them
  std::vector<std::string> notes;  // as sheetrun's
};

// The control file of the records of a sheet held in memory, as vdump writes it: checked in a
// first reading, written in a second.
inline sheetrecovered recoversheet(std::string_view text, const sheetopts& o,
                                   std::string_view from) {
  memsource check(text);
  sheetrun first = recoversheet(check, o, from);
  if (first.faults) return {{}, std::move(first.no), first.faults, std::move(first.notes)};
  memsource again(text);
  stringsink out;
  sheetrun second = recoversheet(again, o, from, &out, first.records);
  if (second.faults) out.text.clear();
  return {std::move(out.text), std::move(second.no), second.faults, std::move(first.notes)};
}

}  // namespace varnook
