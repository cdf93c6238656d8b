/*
 * Converts a source's bytes to UTF-8 as they are asked for. read works through a window of input,
 * buf_, which fill tops up and pos_ moves along. After the first fill, start looks once for a byte
 * order mark or a NUL; text with neither passes as ASCII until a byte beyond it settles form_.
 */
#include "vdump/sheettext.h"

#include <algorithm>
#include <cstring>

#include "common/cp1252.h"
#include "common/utf16.h"
#include "common/utf8.h"

namespace varnook {

bool sheettext::fill(std::size_t n) {
  if (ahead() >= n || end_) return true;
  buf_.erase(0, pos_);
  pos_ = 0;
  while (buf_.size() < n && !end_) {
    const std::size_t had = buf_.size();
    buf_.resize(had + chunk_);
    const std::ptrdiff_t got = in_.read(buf_.data() + had, chunk_);
    chunk_ = std::min(2 * chunk_, std::size_t{1} << 16);
    buf_.resize(had + (got > 0 ? static_cast<std::size_t>(got) : 0));
    // end_ stays false, so a later call asks the source again: read gives what it has converted
    // first, and -1 only when nothing was.
    if (got < 0) return false;
    end_ = got == 0;
  }
  return true;
}

void sheettext::start() {
  started_ = true;
  auto starts = [&](std::string_view mark) {
    return ahead() >= mark.size() && std::string_view(buf_).substr(pos_, mark.size()) == mark;
  };
  if (starts("\xEF\xBB\xBF")) {
    // With told_ set, a malformed byte later on can't turn a marked text into Windows-1252.
    pos_ += 3;
    told_ = true;
  } else if (starts("\xFF\xFE") || starts("\xFE\xFF")) {
    form_ = buf_[pos_] == '\xFF' ? utf16le : utf16be;
    pos_ += 2;
  } else if (ahead() >= 2 && (buf_[pos_] == 0) != (buf_[pos_ + 1] == 0)) {
    form_ = buf_[pos_] == 0 ? utf16be : utf16le;
  }
}

std::ptrdiff_t sheettext::read(char* buf, std::size_t n) {
  std::size_t out = 0;
  std::string one;  // the UTF-8 of one character
  auto put = [&](long cp) {
    one.clear();
    pututf8(one, cp);
    out = static_cast<std::size_t>(std::copy(one.begin(), one.end(), buf + out) - buf);
  };
  // Four bytes, the longest UTF-8 character, must fit for put to copy unchecked; an n below 4 thus
  // gives 0, as the end does.
  while (out + 4 <= n) {
    if (!fill(4)) return out ? static_cast<std::ptrdiff_t>(out) : -1;
    if (!started_) start();
    if (ahead() == 0) break;
    const std::string_view b(buf_);
    if (form_ == utf16le || form_ == utf16be) {
      const long cp = decode16(b, pos_, form_ == utf16le);
      pos_ = std::min(pos_, buf_.size());  // past a last byte alone
      put(cp < 0 ? 0xFFFD : cp);  // a surrogate without its pair: no character of any sheet
    } else if (form_ == cp1252) {
      const auto c = static_cast<unsigned char>(b[pos_++]);
      if (c < 0x80) {
        buf[out++] = static_cast<char>(c);
        continue;
      }
      const long cp = varnook::cp1252(c);
      put(cp < 0 ? c : cp);  // an undefined byte stands for the control character, as in Windows
    } else if (told_) {
      const std::size_t m = std::min(ahead(), n - out);
      std::memcpy(buf + out, b.data() + pos_, m);
      pos_ += m, out += m;
    } else if (static_cast<unsigned char>(b[pos_]) < 0x80) {
      const std::size_t end = pos_ + std::min(ahead(), n - out);
      while (pos_ < end && static_cast<unsigned char>(b[pos_]) < 0x80) buf[out++] = b[pos_++];
    } else {
      // The first byte beyond ASCII: UTF-8 if a character starts there, else Windows-1252.
      std::size_t at = pos_;
      told_ = true;
      // at is a copy, so pos_ stays and the next pass gives this byte in the form now told: in E9
      // 2C, E9 starts no character, so it goes out as C3 A9.
      if (decode(b.substr(0, pos_ + 4), at) < 0) form_ = cp1252, odd_ = b[pos_];
    }
  }
  return static_cast<std::ptrdiff_t>(out);
}

}  // namespace varnook
