#include "vdump/lines.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace varnook {

namespace {

// Bytes of records in a batch: about as many as a block of records the compiler gathers holds
// in lines, so that a batch waits little for the one before to be let go of.
constexpr std::size_t batchbytes = std::size_t{1} << 16;

}  // namespace

linebatches::linebatches(const kind& k, source& in, std::string heading, threading t)
    : k_(k),
      in_(in),
      heading_(std::move(heading)),
      cap_(std::max<std::size_t>(1, batchbytes / k.compilepass.size) * k.compilepass.size),
      carry_(new unsigned char[k.compilepass.size]),
      spelt_(std::make_unique<realspellings>()) {
  const std::size_t room = heading_.size() + cap_ / k.compilepass.size * linesmost(k);
  for (batch& b : slots_) b.recs.reset(new unsigned char[cap_]), b.lines.reset(new char[room]);
  // On one processor a thread could only take turns with the compiler.
  if (t.cpus() != 1)
    thread_ = t.start([](void* self) { static_cast<linebatches*>(self)->run(); }, this);
}

void linebatches::make(batch& b) {
  const std::size_t size = k_.compilepass.size;
  std::size_t len = carried_;
  std::memcpy(b.recs.get(), carry_.get(), carried_);
  while (len < cap_ && !r_.done) len += r_.into(in_, b.recs.get() + len, cap_ - len);
  const std::size_t n = r_.toolarge ? 0 : len / size;  // past maxfilebytes nothing more is read
  carried_ = len - n * size;
  std::memcpy(carry_.get(), b.recs.get() + n * size, r_.toolarge ? 0 : carried_);
  if (r_.done && !r_.toolarge) partial_ = carried_;
  char* p = b.lines.get();
  if (!headed_) p = std::copy(heading_.begin(), heading_.end(), p), headed_ = true;
  b.n = n;
  for (std::size_t i = 0; i < n; ++i)
    if ((no = putlines(k_, b.recs.get() + i * size, ++count_, p, spelt_.get()))) {
      b.n = i;
      break;
    }
  b.len = static_cast<std::size_t>(p - b.lines.get());
}

void linebatches::run() {
  std::unique_lock lock(m_);
  for (;;) {
    cv_.wait(lock, [this] { return made_ < freed_ + kept || quit_; });
    if (quit_) return;
    batch& b = slots_[made_ % kept];
    lock.unlock();
    make(b);
    const bool last = r_.done || no;
    lock.lock();
    ++made_;
    last_ = last;
    lock.unlock();
    cv_.notify_one();  // unlocked, so that the compiler wakes to a free mutex
    lock.lock();
    if (last) return;
  }
}

const batch* linebatches::take(std::uint64_t s) {
  if (!thread_) {  // in line: made as it is asked for
    if (s == made_ && !last_) {
      make(slots_[made_ % kept]);
      ++made_;
      last_ = r_.done || no;
    }
    return s < made_ ? &slots_[s % kept] : nullptr;
  }
  std::unique_lock lock(m_);
  cv_.wait(lock, [&] { return s < made_ || last_; });
  return s < made_ ? &slots_[s % kept] : nullptr;
}

void linebatches::letgo() {
  if (!thread_) {
    ++freed_;
    return;
  }
  {
    std::lock_guard lock(m_);
    ++freed_;
  }
  cv_.notify_one();
}

void linebatches::stop() {
  if (!thread_) return void(last_ = true);
  {
    std::lock_guard lock(m_);
    quit_ = true;
  }
  cv_.notify_one();
  platform::jointhread(std::exchange(thread_, nullptr));
  last_ = true;
}

}  // namespace varnook
