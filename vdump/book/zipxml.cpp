/*
 * Opens a zipped workbook over bytes that libzip pulls through a callback, and passes its XML
 * parts, inflated a block at a time, to handlers by way of expat. book::open wraps the bytes in a
 * state that libzip owns once the archive is open, and xmlpart::open takes a part from that
 * archive. xmlpart::more then moves blocks from libzip to expat until a handler suspends it, the
 * part ends or something fails. Failures are told as a sentence, not thrown.
 */
#include "vdump/book/zipxml.h"

#include <algorithm>
#include <cerrno>
#include <memory>

#include "vdump/book/read.h"

namespace varnook {

// The name without its namespace prefix: row for x:row.
std::string_view local(const XML_Char* name) {
  const std::string_view n(name);
  const std::size_t colon = n.rfind(':');
  return colon == std::string_view::npos ? n : n.substr(colon + 1);
}

// The value of the attribute of local name want, or null.
const XML_Char* attr(attrs a, std::string_view want) {
  // Expat's array alternates names and values and ends in a null name, so a[1] is the value of
  // a[0] and the step is two.
  for (; a && *a; a += 2)
    if (local(a[0]) == want) return a[1];
  return nullptr;
}

book::~book() {
  if (z_) zip_discard(z_);
}

namespace {

// The bytes of a workbook as libzip reads them: from wherever it seeks to, each seek a new reading
// of the bytes from there.
struct zipbytes {
  recordbytes& bytes;
  std::uint64_t size;
  std::uint64_t at = 0;
  std::unique_ptr<source> in;  // reading from at, or null until a read needs one
  zip_error_t error;
};

zip_int64_t zipread(void* state, void* data, zip_uint64_t len, zip_source_cmd_t cmd) {
  auto* z = static_cast<zipbytes*>(state);
  auto fail = [&](int code) {
    zip_error_set(&z->error, code, errno);
    return zip_int64_t{-1};
  };
  switch (cmd) {
    case ZIP_SOURCE_OPEN:
      z->at = 0;
      z->in.reset();
      return 0;
    case ZIP_SOURCE_READ: {
      // Opened only here, so several seeks in a row cost one opening, at the last place sought.
      if (!z->in && !(z->in = z->bytes.openat(z->at))) return fail(ZIP_ER_READ);
      const std::size_t want = static_cast<std::size_t>(std::min<zip_uint64_t>(len, 1 << 20));
      std::size_t got = 0;
      // The source may give less than asked, and only 0 means its end, so a short read goes on
      // until want is met.
      while (got < want) {
        const std::ptrdiff_t n = z->in->read(static_cast<char*>(data) + got, want - got);
        if (n < 0) return fail(ZIP_ER_READ);
        if (n == 0) break;
        got += static_cast<std::size_t>(n);
      }
      z->at += got;
      return static_cast<zip_int64_t>(got);
    }
    case ZIP_SOURCE_CLOSE:
      z->in.reset();
      return 0;
    case ZIP_SOURCE_STAT: {
      auto* st = static_cast<zip_stat_t*>(data);
      zip_stat_init(st);
      st->size = z->size;
      st->valid |= ZIP_STAT_SIZE;
      return sizeof(*st);
    }
    case ZIP_SOURCE_ERROR:
      return zip_error_to_data(&z->error, data, len);
    case ZIP_SOURCE_SEEK: {
      // Works out the place from the start, the current place or the end: with a size of 1000, 22
      // back from the end is 978. A place outside the bytes gives -1 with the error set.
      const zip_int64_t to = zip_source_seek_compute_offset(z->at, z->size, data, len, &z->error);
      if (to < 0) return -1;
      if (static_cast<zip_uint64_t>(to) != z->at) z->in.reset();
      z->at = static_cast<zip_uint64_t>(to);
      return 0;
    }
    case ZIP_SOURCE_TELL:
      return static_cast<zip_int64_t>(z->at);
    case ZIP_SOURCE_FREE:
      zip_error_fini(&z->error);
      delete z;
      return 0;
    case ZIP_SOURCE_SUPPORTS:
      return zip_source_make_command_bitmap(ZIP_SOURCE_OPEN, ZIP_SOURCE_READ, ZIP_SOURCE_CLOSE,
                                            ZIP_SOURCE_STAT, ZIP_SOURCE_ERROR, ZIP_SOURCE_SEEK,
                                            ZIP_SOURCE_TELL, ZIP_SOURCE_FREE, -1);
    default:
      return fail(ZIP_ER_OPNOTSUPP);
  }
}

}  // namespace

std::string book::open(recordbytes& bytes) {
  zip_error_t e;
  zip_error_init(&e);
  const std::int64_t size = bytes.size();
  if (size < 0) return "it is no workbook: its size is not known";
  auto* state = new zipbytes{bytes, static_cast<std::uint64_t>(size), 0, nullptr, {}};
  zip_error_init(&state->error);
  // Who frees state changes on the way: it is this function's while no source exists, the source's
  // once that is made, and the archive's along with the source once opened, so that zip_discard in
  // ~book ends in ZIP_SOURCE_FREE.
  zip_source_t* src = zip_source_function_create(zipread, state, &e);
  if (!src) {
    zip_error_fini(&state->error);
    delete state;
  } else if (!(z_ = zip_open_from_source(src, ZIP_RDONLY, &e))) {
    zip_source_free(src);  // frees state too
  }
  std::string why = z_ ? "" : std::string("it is no workbook: ") + zip_error_strerror(&e);
  zip_error_fini(&e);
  return why;
}

xmlpart::xmlpart() : p_(XML_ParserCreate("UTF-8")) {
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
  // Expat may cut one run of text into several calls, so a text handler has to append.
  XML_SetCharacterDataHandler(p_, [](void* u, const XML_Char* s, int len) {
    auto* x = static_cast<xmlpart*>(u);
    if (x->text) x->text(std::string_view(s, static_cast<std::size_t>(len)));
  });
  // No entity of a document type: a workbook declares none, and they can be made to grow.
  XML_SetEntityDeclHandler(
      p_, [](void* u, const XML_Char*, int, const XML_Char*, int, const XML_Char*, const XML_Char*,
             const XML_Char*, const XML_Char*) {
        static_cast<xmlpart*>(u)->stop("it declares entities, which no workbook does");
      });
}

xmlpart::~xmlpart() {
  XML_ParserFree(p_);
  if (f_) zip_fclose(f_);
}

std::string xmlpart::open(const book& b, const std::string& part, std::uint64_t limit) {
  name_ = part;
  limit_ = limit;
  f_ = zip_fopen(b.zip(), part.c_str(), 0);
  if (!f_) return "its part " + part + " can't be read: " + zip_strerror(b.zip());
  return {};
}

void xmlpart::stop(std::string why) {
  // The first reason wins. The parser can't be resumed after this, and more, seeing
  // XML_STATUS_ERROR, keeps this reason instead of expat's.
  if (why_.empty()) why_ = std::move(why);
  XML_StopParser(p_, XML_FALSE);
}

bool xmlpart::more() {
  for (;;) {
    XML_Status st;
    if (suspended_) {
      // Expat still has the unparsed rest of the last block, so that is finished before another is
      // read.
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
      // Checked before the block is parsed, and on the inflated bytes read, not on a size the zip
      // states. At a limit of 1 MiB, 16 full blocks of 64 KiB pass and one byte more is refused.
      if (read_ > limit_) {
        why_ = "its part " + name_ + " is larger than " + std::to_string(limit_ >> 20) +
               " MiB uncompressed, far more than a shop's";
        return false;
      }
      // An empty read is the end, and telling expat so makes it report a part cut off inside an
      // element.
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

std::string xmlpart::all() {
  while (more()) {
  }
  return why_;
}

// Reads a part whole: why not, or empty. A part that is not there is read as empty if it may
// be missing.
std::string readpart(const book& b, const std::string& part, bool needed, xmlpart& x) {
  if (!b.has(part)) return needed ? "it is no workbook: it has no part " + part : "";
  if (std::string why = x.open(b, part, largestpart); !why.empty()) return why;
  return x.all();
}

}  // namespace varnook
