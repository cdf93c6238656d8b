#include "vdump/book/read.h"

#include <expat.h>
#include <zip.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <vector>

#include "common/utf8.h"
#include "core/names.h"

namespace varnook {

namespace {

using attrs = const XML_Char**;

// The name without its namespace prefix: row for x:row.
std::string_view local(const XML_Char* name) {
  const std::string_view n(name);
  const std::size_t colon = n.rfind(':');
  return colon == std::string_view::npos ? n : n.substr(colon + 1);
}

// The value of the attribute of local name want, or null.
const XML_Char* attr(attrs a, std::string_view want) {
  for (; a && *a; a += 2)
    if (local(a[0]) == want) return a[1];
  return nullptr;
}

// A text of Office Open XML with its escapes _xHHHH_ made the characters they stand for.
std::string unescaped(std::string_view s) {
  std::string out;
  auto hex = [](char c) {
    return c >= '0' && c <= '9'   ? c - '0'
           : c >= 'a' && c <= 'f' ? c - 'a' + 10
           : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                  : -1;
  };
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '_' && i + 6 < s.size() && s[i + 1] == 'x' && s[i + 6] == '_') {
      long cp = 0;
      bool ok = true;
      for (std::size_t j = 2; j < 6; ++j)
        ok = ok && hex(s[i + j]) >= 0, cp = cp * 16 + hex(s[i + j]);
      if (ok && (cp < 0xD800 || cp > 0xDFFF)) {
        pututf8(out, cp);
        i += 6;
        continue;
      }
    }
    out += s[i];
  }
  return out;
}

// The workbook: a zip of XML parts.
class book {
 public:
  ~book() {
    if (z_) zip_discard(z_);
  }
  // Opens the file at path, or the bytes (kept by the caller while this lives): why not, or
  // empty.
  std::string open(const std::string* path, std::string_view bytes) {
    zip_error_t e;
    zip_error_init(&e);
    if (path) {
      int code = 0;
      z_ = zip_open(path->c_str(), ZIP_RDONLY, &code);
      zip_error_init_with_code(&e, code);
    } else if (zip_source_t* src = zip_source_buffer_create(bytes.data(), bytes.size(), 0, &e)) {
      z_ = zip_open_from_source(src, ZIP_RDONLY, &e);
      if (!z_) zip_source_free(src);
    }
    std::string why = z_ ? "" : std::string("it is no workbook: ") + zip_error_strerror(&e);
    zip_error_fini(&e);
    return why;
  }
  bool has(const std::string& part) const { return zip_name_locate(z_, part.c_str(), 0) >= 0; }
  zip_t* zip() const { return z_; }

 private:
  zip_t* z_ = nullptr;
};

// Reads a part of the workbook through expat, a block at a time, calling the handlers it is
// given; suspended by a handler, it goes on at the next call of more.
class xmlpart {
 public:
  std::function<void(std::string_view, attrs)> start;
  std::function<void(std::string_view)> end;
  std::function<void(std::string_view)> text;

  xmlpart() : p_(XML_ParserCreate("UTF-8")) {
    XML_SetUserData(p_, this);
    XML_SetElementHandler(
        p_,
        [](void* u, const XML_Char* n, attrs a) {
          auto* x = static_cast<xmlpart*>(u);
          if (x->start) x->start(local(n), a);
        },
        [](void* u, const XML_Char* n) {
          auto* x = static_cast<xmlpart*>(u);
          if (x->end) x->end(local(n));
        });
    XML_SetCharacterDataHandler(p_, [](void* u, const XML_Char* s, int len) {
      auto* x = static_cast<xmlpart*>(u);
      if (x->text) x->text(std::string_view(s, static_cast<std::size_t>(len)));
    });
    // No entity of a document type: a workbook declares none, and they can be made to grow.
    XML_SetEntityDeclHandler(
        p_, [](void* u, const XML_Char*, int, const XML_Char*, int, const XML_Char*,
               const XML_Char*, const XML_Char*, const XML_Char*) {
          static_cast<xmlpart*>(u)->stop("it declares entities, which no workbook does");
        });
  }
  ~xmlpart() {
    XML_ParserFree(p_);
    if (f_) zip_fclose(f_);
  }
  xmlpart(const xmlpart&) = delete;
  xmlpart& operator=(const xmlpart&) = delete;

  // Opens the part named: why not, or empty. limit is the most it may inflate to.
  std::string open(const book& b, const std::string& part, std::uint64_t limit) {
    name_ = part;
    limit_ = limit;
    f_ = zip_fopen(b.zip(), part.c_str(), 0);
    if (!f_) return "its part " + part + " can't be read: " + zip_strerror(b.zip());
    return {};
  }
  // Stops the reading, with why unless it is only suspended.
  void stop(std::string why) {
    if (why_.empty()) why_ = std::move(why);
    XML_StopParser(p_, XML_FALSE);
  }
  void suspend() { XML_StopParser(p_, XML_TRUE); }
  // Reads on until a handler suspends it (true) or the part ends or fails (false, why() empty
  // at a good end).
  bool more() {
    for (;;) {
      XML_Status st;
      if (suspended_) {
        suspended_ = false;
        st = XML_ResumeParser(p_);
      } else {
        if (last_) return false;
        const zip_int64_t n = zip_fread(f_, buf_, sizeof buf_);
        if (n < 0) {
          why_ = "its part " + name_ + " can't be read: " + zip_file_strerror(f_);
          return false;
        }
        read_ += static_cast<std::uint64_t>(n);
        if (read_ > limit_) {
          why_ = "its part " + name_ + " is larger than " + std::to_string(limit_ >> 20) +
                 " MiB uncompressed, far more than a shop's";
          return false;
        }
        last_ = n == 0;
        st = XML_Parse(p_, buf_, static_cast<int>(n), last_);
      }
      if (st == XML_STATUS_SUSPENDED) {
        suspended_ = true;
        return true;
      }
      if (st == XML_STATUS_ERROR) {
        if (why_.empty())
          why_ = "its part " + name_ +
                 " is not well-formed XML: " + XML_ErrorString(XML_GetErrorCode(p_)) + " at line " +
                 std::to_string(XML_GetCurrentLineNumber(p_));
        return false;
      }
    }
  }
  // Reads it all: why not, or empty.
  std::string all() {
    while (more()) {
    }
    return why_;
  }
  const std::string& why() const { return why_; }

 private:
  XML_Parser p_;
  zip_file_t* f_ = nullptr;
  std::string name_, why_;
  std::uint64_t limit_ = 0, read_ = 0;
  bool suspended_ = false, last_ = false;
  char buf_[1 << 16];
};

// Reads a part whole: why not, or empty. A part that is not there is read as empty if it may
// be missing.
std::string readpart(const book& b, const std::string& part, bool needed, xmlpart& x) {
  if (!b.has(part)) return needed ? "it is no workbook: it has no part " + part : "";
  if (std::string why = x.open(b, part, largestpart); !why.empty()) return why;
  return x.all();
}

// The part a relationship's target names, from the folder of the part that has it.
std::string resolved(std::string_view from, std::string_view target) {
  if (target.starts_with('/')) return std::string(target.substr(1));
  std::string base(from.substr(0, from.rfind('/') + 1));
  while (target.starts_with("../")) {
    target.remove_prefix(3);
    base.erase(base.empty() ? 0 : base.rfind('/', base.size() - 2) + 1);
  }
  return base + std::string(target);
}

// The rels part of a part: xl/_rels/workbook.xml.rels for xl/workbook.xml.
std::string relsof(std::string_view part) {
  const std::size_t slash = part.rfind('/') + 1;
  return std::string(part.substr(0, slash)) + "_rels/" + std::string(part.substr(slash)) + ".rels";
}

// Whether a number format shows a date or a time: the built-in ones, or a format code with a
// letter of a date or a time outside quotes, brackets and escapes.
bool dateformat(int id, std::string_view code) {
  if ((id >= 14 && id <= 22) || (id >= 27 && id <= 36) || (id >= 45 && id <= 47) ||
      (id >= 50 && id <= 58))
    return true;
  bool quoted = false;
  for (std::size_t i = 0; i < code.size(); ++i) {
    const char c = code[i];
    if (c == '"') quoted = !quoted;
    if (quoted) continue;
    if (c == '\\' || c == '_' || c == '*') {
      ++i;
      continue;
    }
    if (c == '[') {
      const std::size_t close = code.find(']', i);
      const std::string_view in = code.substr(i + 1, close - i - 1);
      // [h], [mm], [ss]: elapsed times
      if (!in.empty() && std::strchr("hHmMsS", in[0])) return true;
      if (close == std::string_view::npos) break;
      i = close;
      continue;
    }
    if (std::strchr("dDmMyYhHsS", c)) return true;
  }
  return false;
}

// The rows of a workbook's sheet, a row at a time.
class bookrows final : public rowsource {
 public:
  // Opens the sheet named (the first when empty) of the workbook: why not, or empty.
  std::string open(const std::string* path, std::string_view bytes, std::string_view sheet) {
    if (std::string why = b_.open(path, bytes); !why.empty()) return why;
    std::string doc = "xl/workbook.xml";
    {
      xmlpart x;
      x.start = [&](std::string_view n, attrs a) {
        const XML_Char* type = attr(a, "Type");
        const XML_Char* target = attr(a, "Target");
        if (n == "Relationship" && type && target &&
            std::string_view(type).ends_with("/officeDocument"))
          doc = resolved("", target);
      };
      if (std::string why = readpart(b_, "_rels/.rels", false, x); !why.empty()) return why;
    }
    std::vector<std::pair<std::string, std::string>> sheets;  // name and relationship
    {
      xmlpart x;
      x.start = [&](std::string_view n, attrs a) {
        const XML_Char* name = attr(a, "name");
        const XML_Char* id = attr(a, "id");
        if (n == "sheet" && name && id) sheets.emplace_back(name, id);
      };
      if (std::string why = readpart(b_, doc, true, x); !why.empty()) return why;
    }
    std::size_t pick = 0;
    while (!sheet.empty() && pick < sheets.size() && !samename(sheets[pick].first, sheet)) ++pick;
    if (pick == sheets.size()) {
      std::string names;
      for (const auto& s : sheets) names += (names.empty() ? "" : ", ") + s.first;
      return sheet.empty()
                 ? "it is no workbook: it has no sheet"
                 : "it has no sheet named " + std::string(sheet) + " (it has " + names + ")";
    }
    std::string part, strings, styles;
    {
      xmlpart x;
      x.start = [&](std::string_view n, attrs a) {
        const XML_Char* id = attr(a, "Id");
        const XML_Char* type = attr(a, "Type");
        const XML_Char* target = attr(a, "Target");
        if (n != "Relationship" || !type || !target) return;
        const std::string_view t(type);
        if (id && sheets[pick].second == id) part = resolved(doc, target);
        if (t.ends_with("/sharedStrings")) strings = resolved(doc, target);
        if (t.ends_with("/styles")) styles = resolved(doc, target);
      };
      if (std::string why = readpart(b_, relsof(doc), true, x); !why.empty()) return why;
    }
    if (part.empty()) return "it is no workbook: its sheet " + sheets[pick].first + " has no part";
    if (!strings.empty())
      if (std::string why = readstrings(strings); !why.empty()) return why;
    if (!styles.empty())
      if (std::string why = readstyles(styles); !why.empty()) return why;
    sheetpart_ = part;
    return startsheet();
  }

  // A row's cells, and the empty ones a workbook leaves out at its end up to the header's last.
  rows::got next(std::vector<sheetcell>& cells, cellat& why) override {
    const rows::got got = take(cells, why);
    if (got == rows::row && nr_ == 1) width_ = cells.size();
    if (got == rows::row && cells.size() < width_) cells.resize(width_, {"", holds::text});
    return got;
  }
  decimals sign() const override { return decimals::point; }
  void tell(std::vector<std::string>& notes) override {
    if (formula_.empty() || toldformula_) return;
    toldformula_ = true;
    notes.push_back(formula_ +
                    " holds a formula: the value it had when the workbook was last saved is "
                    "taken, as for every formula cell");
  }

 private:
  rows::got take(std::vector<sheetcell>& cells, cellat& why) {
    cells.clear();
    ++nr_;
    if (blanks_) {
      --blanks_;
      return rows::row;
    }
    if (ready_) {
      ready_ = false;
      cells.swap(row_);
      return rows::row;
    }
    if (done_) return rows::end;
    if (sheet_->more()) {  // suspended at the end of a row
      if (blanks_) {
        --blanks_;
        ready_ = true;
        return rows::row;
      }
      cells.swap(row_);
      return rows::row;
    }
    done_ = true;
    if (!fault_.empty() || !sheet_->why().empty()) {
      why = {fault_.empty() ? 0 : nr_, faultcol_, "", fault_.empty() ? sheet_->why() : fault_};
      return rows::bad;
    }
    return rows::end;
  }

  std::string readstrings(const std::string& part) {
    xmlpart x;
    bool in = false, phonetic = false;
    std::string one;
    x.start = [&](std::string_view n, attrs) {
      if (n == "si") one.clear();
      if (n == "rPh") phonetic = true;
      if (n == "t") in = !phonetic;
    };
    x.end = [&](std::string_view n) {
      if (n == "t") in = false;
      if (n == "rPh") phonetic = false;
      if (n != "si") return;
      strings_.append(unescaped(one));
      ends_.push_back(strings_.size());
    };
    x.text = [&](std::string_view s) {
      if (!in) return;
      if (one.size() + s.size() > rows::longest)
        x.stop("its shared string " + std::to_string(ends_.size()) + " is longer than " +
               std::to_string(rows::longest) + " bytes, far more than a record needs");
      else
        one += s;
    };
    return readpart(b_, part, false, x);
  }

  std::string readstyles(const std::string& part) {
    xmlpart x;
    std::vector<std::pair<int, std::string>> formats;
    bool inxfs = false;
    x.start = [&](std::string_view n, attrs a) {
      const XML_Char* id = attr(a, "numFmtId");
      if (n == "numFmt" && id) {
        const XML_Char* code = attr(a, "formatCode");
        formats.emplace_back(std::atoi(id), code ? code : "");
      }
      if (n == "cellXfs") inxfs = true;
      if (n == "xf" && inxfs) {
        const int fid = id ? std::atoi(id) : 0;
        std::string_view code;
        for (const auto& f : formats)
          if (f.first == fid) code = f.second;
        dates_.push_back(dateformat(fid, code));
      }
    };
    x.end = [&](std::string_view n) {
      if (n == "cellXfs") inxfs = false;
    };
    return readpart(b_, part, false, x);
  }

  std::string startsheet() {
    sheet_ = std::make_unique<xmlpart>();
    xmlpart& x = *sheet_;
    x.start = [&](std::string_view n, attrs a) {
      if (n == "row") {
        row_.clear();
        std::uint64_t r = nextrow_;
        if (const XML_Char* at = attr(a, "r")) r = std::strtoull(at, nullptr, 10);
        if (r < nextrow_) return cellfault(0, "its rows are out of order");
        blanks_ = r - nextrow_;
        if (blanks_ > (std::uint64_t{1} << 20))
          return cellfault(0, "it comes after more than a million empty rows");
        nextrow_ = r + 1;
        inrow_ = true;
      } else if (n == "c" && inrow_) {
        std::size_t col = row_.size() + 1;
        if (const XML_Char* ref = attr(a, "r")) {
          col = 0;
          for (const char* p = ref; *p >= 'A' && *p <= 'Z'; ++p) col = col * 26 + (*p - 'A' + 1);
        }
        if (col <= row_.size() || col > 16384)
          return cellfault(row_.size() + 1, "its cells are out of order");
        row_.resize(col);
        const XML_Char* t = attr(a, "t");
        type_ = t ? t : "n";
        const XML_Char* s = attr(a, "s");
        style_ = s ? std::strtoull(s, nullptr, 10) : 0;
        value_.clear();
        formula_here_ = false;
        incell_ = true;
      } else if (incell_ && (n == "v" || (n == "t" && !phonetic_))) {
        intext_ = true;
      } else if (incell_ && n == "f") {
        formula_here_ = true;
      } else if (incell_ && n == "rPh") {
        phonetic_ = true;
      }
    };
    x.end = [&](std::string_view n) {
      if (n == "v" || n == "t") intext_ = false;
      if (n == "rPh") phonetic_ = false;
      if (n == "c" && incell_) {
        incell_ = false;
        endcell();
      }
      if (n == "row" && inrow_) {
        inrow_ = false;
        sheet_->suspend();
      }
    };
    x.text = [&](std::string_view s) {
      if (!intext_) return;
      if (value_.size() + s.size() > rows::longest)
        return cellfault(row_.size(), "it holds more than " + std::to_string(rows::longest) +
                                          " bytes, far more than a record needs");
      value_ += s;
    };
    return x.open(b_, sheetpart_, UINT64_MAX);
  }

  // Stops the sheet at a fault of column col (0: of the row) of the row being read.
  void cellfault(std::size_t col, std::string why) {
    if (fault_.empty()) fault_ = std::move(why), faultcol_ = col;
    sheet_->stop(fault_);
  }

  void endcell() {
    sheetcell& c = row_.back();
    const std::string ref = columnname(row_.size()) + std::to_string(nextrow_ - 1);
    if (formula_here_ && formula_.empty()) formula_ = ref;
    if (type_ == "s") {
      const std::size_t i = std::strtoull(value_.c_str(), nullptr, 10);
      if (value_.empty() || i >= ends_.size())
        return cellfault(row_.size(), "it names shared string " + value_ +
                                          ", and the workbook has " + std::to_string(ends_.size()));
      const std::size_t from = i ? ends_[i - 1] : 0;
      c = {strings_.substr(from, ends_[i] - from), holds::text};
    } else if (type_ == "inlineStr" || type_ == "str") {
      c = {unescaped(value_), holds::text};
    } else if (type_ == "b") {
      c = {"it holds a truth value (" + std::string(value_ == "1" ? "TRUE" : "FALSE") +
               "), which no field takes",
           holds::refused};
    } else if (type_ == "e") {
      c = {"it holds the error " + value_ + ", which no field takes", holds::refused};
    } else if (type_ == "d" || (style_ < dates_.size() && dates_[style_] && !value_.empty())) {
      c = {
          "it holds a date or a time, which no field takes: format its column as text or as "
          "numbers",
          holds::refused};
    } else {
      c = {value_, value_.empty() ? holds::text : holds::number};
    }
  }

  book b_;
  std::string strings_;            // every shared string, one after another
  std::vector<std::size_t> ends_;  // where each ends in strings_
  std::vector<bool> dates_;        // of each cell style, whether it shows dates
  std::string sheetpart_;
  std::unique_ptr<xmlpart> sheet_;
  std::vector<sheetcell> row_;
  std::uint64_t nr_ = 0, nextrow_ = 1, blanks_ = 0;
  std::size_t width_ = 0;  // the cells of the header row
  bool ready_ = false, done_ = false, inrow_ = false, incell_ = false, intext_ = false,
       phonetic_ = false, formula_here_ = false, toldformula_ = false;
  std::string type_, value_, formula_, fault_;
  std::size_t style_ = 0, faultcol_ = 0;
};

}  // namespace

namespace {

sheetrun readbook(const std::string* path, std::string_view bytes, std::string_view sheet,
                  const sheetopts& o, std::string_view from, textout* out, std::uint64_t count) {
  bookrows rows;
  if (std::string why = rows.open(path, bytes, sheet); !why.empty()) {
    sheetrun run;
    run.no.push_back({0, 0, "", why});
    run.faults = 1;
    return run;
  }
  return recoversheet(rows, o, from, out, count);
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
