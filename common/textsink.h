// Where the text the programs make goes, a piece at a time: standard output, a new file that
// replaces its target when whole, a string.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <memory>
#include <string_view>

namespace varnook {

class textsink {
 public:
  virtual ~textsink() = default;
  // Writes s: false if it could not all be written, after which nothing more need be put.
  virtual bool put(std::string_view s) = 0;
};

// Text made straight into a buffer, a piece of at most a given size at a time, and given to a
// sink in writes of at least textbuf::large bytes, the last excepted.
class textbuf {
 public:
  static constexpr std::size_t large = std::size_t{1} << 17;
  textbuf(textsink& out, std::size_t most)
      : out_(out), buf_(new char[large + most]), end_(buf_.get()) {}
  // Where the next piece goes, with room for the most bytes a piece takes.
  char* room() const { return end_; }
  // Ends the piece written at room() at end: false if the text could not be written.
  bool done(char* end) {
    end_ = end;
    return static_cast<std::size_t>(end_ - buf_.get()) < large || flush();
  }
  // Gives all the text to the sink: false if it could not be written.
  bool flush() {
    const std::string_view s(buf_.get(), static_cast<std::size_t>(end_ - buf_.get()));
    end_ = buf_.get();
    return s.empty() || out_.put(s);
  }
  // Appends s, of any size.
  bool put(std::string_view s) {
    for (;;) {
      const std::size_t n = std::min(s.size(), large - static_cast<std::size_t>(end_ - buf_.get()));
      if (n > 0) std::memcpy(end_, s.data(), n);
      s.remove_prefix(n);
      if (!done(end_ + n)) return false;
      if (s.empty()) return true;
    }
  }

 private:
  textsink& out_;
  std::unique_ptr<char[]> buf_;
  char* end_;
};

}  // namespace varnook
