// Text for a textsink gathered into blocks, each written on a thread of the platform's while the
// next is filled (in line where no thread is given): the same text, in the same order.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "common/textsink.h"
#include "core/bytes.h"
#include "platform/threaded.h"

namespace varnook {

class textaside final : public textsink {
 public:
  // Nothing else may put text to out until finish has returned.
  explicit textaside(textsink& out, threading t = {});
  ~textaside() override { finish(); }
  textaside(const textaside&) = delete;
  textaside& operator=(const textaside&) = delete;

  // False once a write to out is known to have failed.
  bool put(std::string_view s) override;
  // Writes what is left, and waits for every block to be written: false if any could not be.
  bool finish();

 private:
  static constexpr std::size_t blocks = 4, blockbytes = std::size_t{1} << 17;

  struct tosink final : sink {
    explicit tosink(textsink& t) : out(t) {}
    bool write(const unsigned char* p, std::size_t n) override {
      return out.put({reinterpret_cast<const char*>(p), n});
    }
    textsink& out;
  } sink_;
  threaded writer_;
  std::string block_[blocks];
  std::size_t given_ = 0;  // blocks given to the writer; block_[given_ % blocks] is filled
  bool ok_ = true, done_ = false;
};

}  // namespace varnook
