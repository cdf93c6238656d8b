// The parts of a zipped office document (a workbook of Excel's or of LibreOffice's), read
// through expat a block at a time.
#pragma once

#include <expat.h>
#include <zip.h>

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "common/walk.h"

namespace varnook {

using attrs = const XML_Char**;

// The name without its namespace prefix: row for x:row.
std::string_view local(const XML_Char* name);

// The value of the attribute of local name want, or null.
const XML_Char* attr(attrs a, std::string_view want);

// The workbook: a zip of XML parts.
class book {
 public:
  book() = default;
  book(const book&) = delete;
  book& operator=(const book&) = delete;
  ~book();
  // Opens the workbook of bytes, which must outlive this and know their size: why not, or
  // empty.
  std::string open(recordbytes& bytes);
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

  xmlpart();
  ~xmlpart();
  xmlpart(const xmlpart&) = delete;
  xmlpart& operator=(const xmlpart&) = delete;

  // Opens the part named: why not, or empty. limit is the most it may inflate to.
  std::string open(const book& b, const std::string& part, std::uint64_t limit);
  // Stops the reading, with why unless it is only suspended.
  void stop(std::string why);
  void suspend() { XML_StopParser(p_, XML_TRUE); }
  // Reads on until a handler suspends it (true) or the part ends or fails (false, why() empty
  // at a good end).
  bool more();
  // Reads it all: why not, or empty.
  std::string all();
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
