// Control-file bytes for the tests and fuzzers that try a reader on short reads and failures.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <string_view>

#include "core/bytes.h"

namespace varnook {

// Bytes in memory, at most step of them a read; read fails once failat bytes have been given,
// if failat is set. The bytes stay the caller's.
class stepsource final : public source {
 public:
  static constexpr std::size_t npos = static_cast<std::size_t>(-1);
  explicit stepsource(std::string_view bytes, std::size_t failat = npos, std::size_t step = npos)
      : bytes_(bytes), failat_(failat), step_(step) {}
  std::ptrdiff_t read(char* buf, std::size_t n) override {
    std::size_t left = std::min(bytes_.size(), failat_) - at_;
    if (left == 0 && at_ == failat_) return -1;
    n = std::min({n, left, step_});
    if (n > 0) std::memcpy(buf, bytes_.data() + at_, n);
    at_ += n;
    return static_cast<std::ptrdiff_t>(n);
  }

 private:
  std::string_view bytes_;
  std::size_t at_ = 0, failat_, step_;
};

}  // namespace varnook
