#include "vdump/book/write.h"

#include <sys/stat.h>
#include <unistd.h>
#include <xlsxwriter.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "common/cp437.h"
#include "common/fields.h"
#include "common/report.h"
#include "common/utf8.h"
#include "core/bitcast.h"
#include "core/bytes.h"
#include "core/realbits.h"
#include "vdump/cells.h"

namespace varnook {

namespace {

// The name of a sheet of the workbook: at most 31 characters, none of []:*?/\ and no
// apostrophe at either end, as spreadsheet programs allow.
std::string sheetname(std::string_view from) {
  std::string name;
  for (std::size_t at = 0; at < from.size() && name.size() < 31;) {
    const std::size_t start = at;
    if (decode(from, at) < 0) at = start + 1;
    const std::string_view ch = from.substr(start, at - start);
    if (name.size() + ch.size() > 31) break;
    name += ch.size() == 1 && std::strchr("[]:*?/\\", ch[0]) ? "_" : std::string(ch);
  }
  if (!name.empty() && name.front() == '\'') name.front() = '_';
  if (!name.empty() && name.back() == '\'') name.back() = '_';
  return name.empty() ? "records" : name;
}

// A temporary file that libxlsxwriter writes the workbook to by name, removed with this.
struct scratch {
  scratch() {
    const char* dir = std::getenv("TMPDIR");
    path = std::string(dir && *dir ? dir : "/tmp") + "/vdump-book-XXXXXX";
    fd = ::mkstemp(path.data());
    if (fd < 0) path.clear();
  }
  ~scratch() {
    if (fd >= 0) ::close(fd), ::unlink(path.c_str());
  }
  scratch(const scratch&) = delete;
  scratch& operator=(const scratch&) = delete;
  std::string path;
  int fd = -1;
};

// The characters of the UTF-8 text t.
std::size_t characters(std::string_view t) {
  return static_cast<std::size_t>(
      std::count_if(t.begin(), t.end(), [](char c) { return (c & 0xC0) != 0x80; }));
}

// The width of a column that shows text of n characters.
double width(std::size_t n) { return std::min(255.0, static_cast<double>(n) + 2); }

}  // namespace

bookwritten writebook(const kind& k, recordbytes& bytes, std::string_view sheet, textsink& out) {
  bookwritten w;
  scratch file;
  if (file.fd < 0) {
    w.trouble = syserror("can't make a file for the workbook", errno);
    return w;
  }
  // Rows are written in order and held on disk, not in memory.
  lxw_workbook_options opts{};
  opts.constant_memory = LXW_TRUE;
  lxw_workbook* book = workbook_new_opt(file.path.c_str(), &opts);
  if (!book) {
    w.trouble = "can't start the workbook";
    return w;
  }
  // The same records give the same bytes: the workbook is dated by the compiled file's last
  // change, not by the clock.
  struct stat st {};
  lxw_doc_properties props{};
  props.created = ::stat(std::string(bytes.name()).c_str(), &st) == 0 ? st.st_mtime : 946684800;
  workbook_set_properties(book, &props);
  const std::string name = sheetname(sheet);
  lxw_worksheet* ws = workbook_add_worksheet(book, name.c_str());
  lxw_error err = ws ? LXW_NO_ERROR : LXW_ERROR_MEMORY_MALLOC_FAILED;
  const std::vector<std::string_view> names = columns(k);
  std::vector<std::size_t> widest(names.size());
  for (std::size_t c = 0; c < names.size() && !err; ++c) {
    err = worksheet_write_string(ws, 0, static_cast<lxw_col_t>(c), std::string(names[c]).c_str(),
                                 nullptr);
    widest[c] = names[c].size();
  }
  lxw_row_t r = 0;
  w.read = eachrecord(k, bytes, [&](std::uint64_t nr, const unsigned char* rec) {
    if (err) return false;
    if (++r == LXW_ROW_MAX) {
      w.trouble = "it has more records than the " + std::to_string(LXW_ROW_MAX - 1) +
                  " rows a sheet holds below its header row; use --csv";
      return false;
    }
    std::size_t c = 0;
    auto number = [&](double v, std::size_t shown) {
      err = worksheet_write_number(ws, r, static_cast<lxw_col_t>(c), v, nullptr);
      widest[c] = std::max(widest[c], shown);
      ++c;
    };
    auto text = [&](const std::string& t) {
      err = worksheet_write_string(ws, r, static_cast<lxw_col_t>(c), t.c_str(), nullptr);
      widest[c] = std::max(widest[c], characters(t));
      ++c;
    };
    if (k.itemnr) number(itemnr(k, rec), 6);
    for (std::size_t j = 0; j < k.compilepass.targets.size() && !err; ++j) {
      const target& s = k.compilepass.targets[j];
      if (s.how == conv::text) {
        text(utf8(value(rec, s)));
      } else if (s.how == conv::integer) {
        number(static_cast<std::int16_t>(decodefixed16(rec + s.f.off)), 6);
      } else if (const std::uint32_t bits = decodefixed32(rec + s.f.off); oddnan(bits)) {
        w.no = refusal{
            nr, std::string(k.names[j]),
            "it is " + realcell(bits) + ", a NaN with a payload, which no workbook cell holds"};
        return false;
      } else if (realbits::special(bits) || bits == realbits::sign) {
        // inf, -inf, nan, -nan or -0, which no number cell keeps: read back as the same
        text(realcell(bits));
      } else {
        number(static_cast<double>(bitcast<float>(bits)), realcell(bits).size());
      }
    }
    return err == LXW_NO_ERROR;
  });
  w.read.writefailed = false;  // the walk stopped here, for a reason said below
  for (std::size_t c = 0; c < names.size() && !err; ++c)
    err = worksheet_set_column(ws, static_cast<lxw_col_t>(c), static_cast<lxw_col_t>(c),
                               width(widest[c]), nullptr);
  if (!err) worksheet_freeze_panes(ws, 1, 0);
  const lxw_error closed = workbook_close(book);
  if (w.no || !w.trouble.empty() || w.read.failed || w.read.toolarge || w.read.partial) return w;
  if (err || closed) {
    w.trouble = std::string("can't make the workbook: ") + lxw_strerror(err ? err : closed);
    return w;
  }
  std::FILE* f = std::fopen(file.path.c_str(), "rb");
  if (!f) {
    w.trouble = syserror("can't read the workbook made", errno);
    return w;
  }
  std::vector<char> buf(1 << 16);
  for (std::size_t n; (n = std::fread(buf.data(), 1, buf.size(), f)) > 0;)
    if (!out.put(std::string_view(buf.data(), n))) {
      w.writeerr = true;
      break;
    }
  if (std::ferror(f)) w.trouble = syserror("can't read the workbook made", errno);
  std::fclose(f);
  return w;
}

}  // namespace varnook
