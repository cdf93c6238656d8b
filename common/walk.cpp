/*
 * Walks fixed-size records: eachrecord opens the bytes, recordreader fills its buffer through
 * boundedread and gives out pointers into it, and each record goes to the callback until that
 * returns false. The buffer is refilled only when less than a record is left in it.
 */
#include "common/walk.h"

#include <algorithm>
#include <cstring>

namespace varnook {

std::size_t boundedread::into(source& in, unsigned char* p, std::size_t n) {
  if (done) return 0;
  const std::ptrdiff_t got = in.read(reinterpret_cast<char*>(p), n);
  if (got <= 0) {
    failed = got < 0;
    done = true;
    return 0;
  }
  // Exactly maxfilebytes is still allowed; one byte more ends the reading.
  if ((read += static_cast<std::uint64_t>(got)) > maxfilebytes) toolarge = done = true;
  return static_cast<std::size_t>(got);
}

// The buffer holds bytes rounded down to whole records, but at least one: size 100 with 65536
// gives 655 records, 65500 bytes. size must not be 0.
recordreader::recordreader(source& in, std::size_t size, std::size_t bytes)
    : in_(in),
      size_(size),
      cap_(std::max<std::size_t>(1, bytes / size) * size),
      buf_(new unsigned char[cap_]) {}

const unsigned char* recordreader::next() {
  if (end_ - at_ < size_) {
    if (r_.done) {
      if (!r_.toolarge) partial_ = end_ - at_;
      return nullptr;
    }
    // What is left is part of a record: moved to the front, then read behind.
    std::memmove(buf_.get(), buf_.get() + at_, end_ - at_);
    end_ -= at_;
    at_ = 0;
    while (end_ < cap_ && !r_.done) end_ += r_.into(in_, buf_.get() + end_, cap_ - end_);
    // The records of this fill are withheld, whereas after a failed read the whole ones already in
    // the buffer are still given.
    if (r_.toolarge) return nullptr;
    if (end_ < size_) {
      partial_ = end_;
      return nullptr;
    }
  }
  const unsigned char* rec = buf_.get() + at_;
  at_ += size_;
  ++count_;
  return rec;
}

std::unique_ptr<source> recordbytes::openat(std::uint64_t at) {
  std::unique_ptr<source> in = open();
  char buf[4096];
  while (in && at > 0) {
    const std::ptrdiff_t got =
        in->read(buf, static_cast<std::size_t>(std::min<std::uint64_t>(at, sizeof buf)));
    // Bytes that end exactly at the place asked for still give a source, one with nothing left to
    // read.
    if (got <= 0) return nullptr;
    at -= static_cast<std::uint64_t>(got);
  }
  return in;
}

walked eachrecord(const kind& k, recordbytes& bytes, const eachdo& f) {
  std::unique_ptr<source> in = bytes.open();
  if (!in) return {0, 0, true, false, false};
  recordreader r(*in, k.compilepass.size);
  while (const unsigned char* rec = r.next())
    if (!f(r.count(), rec)) return {r.count(), 0, false, false, true};
  return {r.count(), r.partial(), r.failed(), r.toolarge(), false};
}

walked eachrecord(const kind& k, std::string_view bytes, const eachdo& f) {
  memrecords m(bytes, "");
  return eachrecord(k, m, f);
}

}  // namespace varnook
