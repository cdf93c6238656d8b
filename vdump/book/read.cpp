#include "vdump/book/read.h"

#include <memory>

#include "vdump/book/ods.h"
#include "vdump/book/xlsx.h"
#include "vdump/book/zipxml.h"

namespace varnook {

namespace {

sheetrun readbook(const std::string* path, std::string_view bytes, std::string_view sheet,
                  const sheetopts& o, std::string_view from, textout* out, std::uint64_t count) {
  auto refuse = [](std::string why) {
    sheetrun run;
    run.no.push_back({0, 0, "", std::move(why)});
    run.faults = 1;
    return run;
  };
  book b;
  if (std::string why = b.open(path, bytes); !why.empty()) return refuse(why);
  // An OpenDocument spreadsheet (.ods) says so in its first part.
  if (b.has("content.xml") && !b.has("xl/workbook.xml")) {
    odsrows rows;
    if (std::string why = rows.open(b, sheet); !why.empty()) return refuse(why);
    return recoversheet(rows, o, from, out, count);
  }
  std::string why;
  std::unique_ptr<rowsource> rows = xlsxsheet(b, sheet, why);
  if (!rows) return refuse(why);
  return recoversheet(*rows, o, from, out, count);
}

class stringout final : public textout {
 public:
  bool put(std::string_view s) override {
    text += s;
    return true;
  }
  std::string text;
};

}  // namespace

sheetrun recoverbook(const std::string& path, std::string_view sheet, const sheetopts& o,
                     std::string_view from, textout* out, std::uint64_t count) {
  return readbook(&path, {}, sheet, o, from, out, count);
}

sheetrecovered recoverbookbytes(std::string_view bytes, std::string_view sheet, const sheetopts& o,
                                std::string_view from) {
  sheetrun first = readbook(nullptr, bytes, sheet, o, from, nullptr, 0);
  if (first.faults) return {{}, std::move(first.no), first.faults, std::move(first.notes)};
  stringout out;
  sheetrun second = readbook(nullptr, bytes, sheet, o, from, &out, first.records);
  if (second.faults) out.text.clear();
  return {std::move(out.text), std::move(second.no), second.faults, std::move(first.notes)};
}

}  // namespace varnook
