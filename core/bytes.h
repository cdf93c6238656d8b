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

// Bytes in memory, at most step of them a read; read fails once failat bytes have been given,
// if failat is set. The bytes stay the caller's.
class memsource final : public source {
 public:
  static constexpr std::size_t npos = static_cast<std::size_t>(-1);
  explicit memsource(std::string_view bytes, std::size_t failat = npos, std::size_t step = npos)
      : bytes_(bytes), failat_(failat), step_(step) {}
  std::ptrdiff_t read(char* buf, std::size_t n) override;

 private:
  std::string_view bytes_;
  std::size_t at_ = 0, failat_, step_;
};

}  // namespace varnook
