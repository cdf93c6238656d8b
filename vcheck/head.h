// What the first bytes of a file show about the whole of it: text, text in a form that vcompile
// cannot read as meant, or compiled records.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "core/bytes.h"

namespace varnook {

enum class looks {
  text,     // bytes as vcompile reads them
  utf8bom,  // text behind a UTF-8 byte-order mark
  utf16le,  // UTF-16, little-endian (Windows' "Unicode"), with or without a byte-order mark
  utf16be,  // UTF-16, big-endian
  records,  // compiled records: runs of NUL bytes that no text holds
};

// The bytes of a file that lookat needs: its first ones, up to this many.
constexpr std::size_t headsize = 512;

// What a file whose first bytes are head most likely is.
looks lookat(std::string_view head);

// Passes a source's bytes on unchanged, having read its first headsize bytes at once.
class peeked final : public source {
 public:
  explicit peeked(source& in);
  std::ptrdiff_t read(char* buf, std::size_t n) override;
  // The first bytes: all of the source if it is shorter, fewer if a read failed.
  std::string_view head() const { return head_; }

 private:
  source& in_;
  std::string head_;
  std::size_t given_ = 0;  // of head_
  bool failed_ = false;    // reading the head failed: the read after it fails too
};

}  // namespace varnook
