/*
 * Gives repeated readings of one file, straight from the disk or from a spool that keeps the
 * bytes. load comes first, as it opens the handle the readings share; open and openat then choose
 * the file or the spool by how far the holding has come. Bytes enter the spool through tee alone,
 * which also records the size and the end. A tee refers back to its input, so the input must
 * outlive it.
 */
#include "vdump/input.h"

#include <cerrno>
#include <cstring>
#include <vector>

#include "common/report.h"
#include "platform/platform.h"
#include "platform/stdfile.h"

namespace varnook {

// The handle is null if load was not called or failed, and fclose must not be given null.
input::~input() {
  if (f_) std::fclose(f_);
}

// The first reading of a file to be held: what it reads is held as it goes.
class input::tee final : public source {
 public:
  explicit tee(input& in) : in_(in), from_(in.f_) {}
  std::ptrdiff_t read(char* buf, std::size_t n) override {
    // Also ends a first reading whose remainder a later open has already read into the spool.
    if (in_.done_) return 0;
    std::ptrdiff_t got = from_.read(buf, n);
    if (got < 0) return in_.err = errno, -1;
    if (got == 0) return in_.size_ = in_.spool_.size(), in_.done_ = true, 0;
    // Checked before the write, so the spool does not grow past the limit; load knows this refusal
    // by EFBIG.
    if (in_.spool_.size() + static_cast<std::uint64_t>(got) > maxfilebytes)
      return in_.err = EFBIG, -1;
    if (!in_.spool_.write(reinterpret_cast<const unsigned char*>(buf),
                          static_cast<std::size_t>(got)))
      return in_.err = in_.spool_.err, -1;
    return got;
  }

 private:
  input& in_;
  filesource from_;
};

std::string input::load() {
  if (!(f_ = std::fopen(path_.c_str(), "rb"))) return syserror("can't open", errno);
  if (hold_) return {};
  const std::int64_t size = platform::filesize(f_);
  // A negative size also leads to the single reading below.
  if (!platform::notondisk(path_) && size >= 0) {
    size_ = static_cast<std::uint64_t>(size);
    return size_ > maxfilebytes ? toolargetext() : std::string();
  }
  // Read once, as it comes: a pipe gives its bytes only once.
  tee all(*this);
  std::vector<char> buf(1 << 16);
  std::ptrdiff_t got = 0;
  while ((got = all.read(buf.data(), buf.size())) > 0) {
  }
  if (got < 0) return err == EFBIG ? toolargetext() : syserror("can't read", err);
  size_ = spool_.size();
  return {};
}

std::unique_ptr<source> input::open() {
  if (hold_ && !teed_) {
    teed_ = true;
    return std::make_unique<tee>(*this);
  }
  // The new tee goes on from where the shared handle stands, so the spool gets the remaining bytes
  // in order, without a gap or a repeat.
  if (teed_ && !done_) {  // what the first reading left is held before this one reads it
    tee rest(*this);
    std::vector<char> buf(1 << 16);
    std::ptrdiff_t got = 0;
    while ((got = rest.read(buf.data(), buf.size())) > 0) {
    }
    if (got < 0) return nullptr;
  }
  if (done_) return spool_.open();
  return std::make_unique<fileat>(f_, err);
}

std::unique_ptr<source> input::openat(std::uint64_t at) {
  if (teed_ || done_) {
    // Opened for its effect: it completes the spool, from which the reading at the offset is then
    // made.
    std::unique_ptr<source> all = open();  // held whole first
    return all ? spool_.open(at) : nullptr;
  }
  return std::make_unique<fileat>(f_, err, at);
}

bool input::text() {
  std::unique_ptr<source> in = open();
  if (!in) return false;
  std::vector<char> head(1 << 16);
  std::size_t n = 0;
  // A read may give fewer bytes than asked, as a pipe does, so it repeats until the buffer is full
  // or the input ends.
  for (std::ptrdiff_t got = 0;
       n < head.size() && (got = in->read(head.data() + n, head.size() - n)) > 0;)
    n += static_cast<std::size_t>(got);
  return n > 0 && std::memchr(head.data(), 0, n) == nullptr;
}

std::string toolargetext() {
  return "more than " + std::to_string(maxfilebytes >> 30) +
         " GiB, far more than any shop's compiled file: not read further";
}

std::string cutshort(std::uint64_t tail, std::uint64_t records) {
  return "cut short: " + count(tail, "byte") + " after record " + std::to_string(records) +
         (tail == 1 ? " is" : " are") + " not a whole record";
}

}  // namespace varnook
