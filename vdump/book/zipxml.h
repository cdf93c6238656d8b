// The parts of a zipped office document (a workbook of Excel's or of LibreOffice's), read
// through expat a block at a time.
#pragma once

#include <expat.h>
#include <zip.h>

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace varnook {

using attrs = const XML_Char**;

// The name without its namespace prefix: row for x:row.
std::string_view local(const XML_Char* name);

// The value of the attribute of local name want, or null.
const XML_Char* attr(attrs a, std::string_view want);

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
std::string readpart(const book& b, const std::string& part, bool needed, xmlpart& x);

}  // namespace varnook
