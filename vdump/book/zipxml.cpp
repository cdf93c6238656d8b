#include "vdump/book/zipxml.h"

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
  for (; a && *a; a += 2)
    if (local(a[0]) == want) return a[1];
  return nullptr;
}

book::~book() {
  if (z_) zip_discard(z_);
}

std::string book::open(const std::string* path, std::string_view bytes) {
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
  if (why_.empty()) why_ = std::move(why);
  XML_StopParser(p_, XML_FALSE);
}

bool xmlpart::more() {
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
