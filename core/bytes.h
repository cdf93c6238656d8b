// Where control-file bytes come from and where records go: the two ends of a compile, behind
// which a file, memory or a test stands.
#pragma once

#include <cstddef>
#include <string_view>

namespace varnook {

// A source of control-file bytes.
class source {
 public:
  virtual ~source() = default;
  // Reads up to n bytes into buf: returns how many, 0 at the end, or -1 on a read error.
  virtual std::ptrdiff_t read(char* buf, std::size_t n) = 0;
};

// A destination for compiled records.
class sink {
 public:
  virtual ~sink() = default;
  // Writes n bytes from p: returns false if they could not all be written.
  virtual bool write(const unsigned char* p, std::size_t n) = 0;
};

// Bytes in memory. The bytes stay the caller's.
class memsource final : public source {
 public:
  explicit memsource(std::string_view bytes) : bytes_(bytes) {}
  std::ptrdiff_t read(char* buf, std::size_t n) override;

 private:
  std::string_view bytes_;
  std::size_t at_ = 0;
};

}  // namespace varnook
