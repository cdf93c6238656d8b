/*
 * Turns a sheet's bytes into UTF-8 as they are asked for, so that its reader meets one encoding.
 * read tops up a buffer through fill, has start look at the first bytes once, then converts
 * characters or copies runs by the form told so far. Without a byte order mark, UTF-8 is only
 * assumed until the first byte beyond ASCII settles it. The methods share buf_ and pos_, the place
 * of the next byte to convert.
 */
#include "vdump/sheettext.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "common/cp1252.h"
#include "common/utf16.h"
#include "common/utf8.h"

namespace varnook {

// True promises n bytes only while the input lasts, so callers check ahead(). Dropping the used
// bytes moves the rest to the front: a view of buf_ or a place in it must be taken anew after a
// call.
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
    pos_ += 3;
    told_ = true;
  } else if (starts("\xFF\xFE") || starts("\xFE\xFF")) {
    form_ = buf_[pos_] == '\xFF' ? form::utf16le : form::utf16be;
    pos_ += 2;
  } else if (ahead() >= 2 && (buf_[pos_] == 0) != (buf_[pos_ + 1] == 0)) {
    // A NUL beside an ASCII character gives the byte order: "m" then NUL is low byte first.
    form_ = buf_[pos_] == 0 ? form::utf16be : form::utf16le;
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
  if (!fault_.empty()) return -1;
  // A UTF-8 character takes up to 4 bytes, so a turn starts only with room for one; n below 4
  // gives 0, as the end does.
  while (out + 4 <= n) {
    if (!fill(4)) return out ? static_cast<std::ptrdiff_t>(out) : -1;
    if (!started_) start();
    if (ahead() == 0) break;
    const std::string_view b(buf_);
    if (form_ == form::utf16le || form_ == form::utf16be) {
      const std::size_t at = pos_;
      const long cp = decode16(b, pos_, form_ == form::utf16le);
      if (cp < 0) {  // no character of any sheet: the text stops here, said as its fault
        char hex[40];
        if (at + 1 >= buf_.size()) {  // the input ended, as fill was asked for more
          fault_ = "it is UTF-16, but its last byte stands alone: the file is cut short";
        } else {
          const bool le = form_ == form::utf16le;
          const unsigned hi = static_cast<unsigned char>(b[at + (le ? 1 : 0)]);
          const unsigned lo = static_cast<unsigned char>(b[at + (le ? 0 : 1)]);
          std::snprintf(hex, sizeof hex, "0x%04X", hi << 8 | lo);
          fault_ = "its UTF-16 holds the surrogate " + std::string(hex) +
                   " without its pair, which stands for no character";
        }
        errno = EILSEQ;
        // Text converted before the fault is given first; the next call finds fault_ set and
        // returns -1.
        return out ? static_cast<std::ptrdiff_t>(out) : -1;
      }
      put(cp);
    } else if (form_ == form::win1252) {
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
      // pos_ stays on this byte, so the next turn converts it by the form just told: 0xE9 before a
      // comma tells Windows-1252 and comes out as 0xC3 0xA9.
      if (decode(b.substr(0, pos_ + 4), at) < 0) form_ = form::win1252, odd_ = b[pos_];
    }
  }
  return static_cast<std::ptrdiff_t>(out);
}

}  // namespace varnook
