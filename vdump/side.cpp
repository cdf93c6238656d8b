#include "vdump/side.h"

#include <cerrno>

#include "common/memcompile.h"
#include "common/report.h"
#include "core/handoff.h"
#include "core/reader.h"
#include "platform/stdfile.h"

namespace varnook {

namespace {

// Records kept in memory up to a number of bytes, then in a temporary file that the system
// removes when it is closed.
class spool final : public sink {
 public:
  spool(std::string& mem, std::FILE*& f, std::size_t held) : mem_(mem), f_(f), held_(held) {}
  bool write(const unsigned char* p, std::size_t n) override {
    if (!f_ && mem_.size() + n <= held_) {
      mem_.append(reinterpret_cast<const char*>(p), n);
      return true;
    }
    if (!f_) {
      if (!(f_ = std::tmpfile())) return keep(errno);
      if (std::fwrite(mem_.data(), 1, mem_.size(), f_) != mem_.size()) return keep(errno);
      std::string().swap(mem_);
    }
    return std::fwrite(p, 1, n, f_) == n || keep(errno);
  }
  int err = 0;  // the system's reason for the first failed write

 private:
  bool keep(int e) {
    if (!err) err = e;
    return false;
  }
  std::string& mem_;
  std::FILE*& f_;
  std::size_t held_;
};

}  // namespace

side::~side() {
  if (f_) std::fclose(f_);
}

std::string side::open(const std::string& path, const kind& kd, bool isctl) {
  name = path, k = &kd, ctl = isctl;
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return syserror("can't open", errno);
  if (!ctl && std::fseek(f, 0, SEEK_SET) == 0) {
    f_ = f;
    return {};
  }
  filesource in(f);
  std::string no;
  if (ctl) {
    no = compilefrom(in);
  } else {  // a pipe: read once, into the spool
    spool out(mem_, f_, held_);
    std::vector<char> buf(1 << 16);
    std::ptrdiff_t got = 0;
    for (std::uint64_t all = 0; no.empty() && (got = in.read(buf.data(), buf.size())) > 0;) {
      if ((all += static_cast<std::uint64_t>(got)) > maxfilebytes) no = toolargetext();
      if (no.empty() && !out.write(reinterpret_cast<const unsigned char*>(buf.data()),
                                   static_cast<std::size_t>(got)))
        no = syserror("can't hold its records", out.err);
    }
    if (no.empty() && got < 0) no = syserror("can't read", errno);
  }
  std::fclose(f);
  return no.empty() && !rewind() ? syserror("can't read", errno) : no;
}

std::string side::openbytes(std::string_view bytes, std::string_view path, const kind& kd,
                            bool isctl) {
  name = path, k = &kd, ctl = isctl;
  if (!ctl) {
    mem_ = bytes;
    return {};
  }
  memsource in(bytes);
  return compilefrom(in);
}

std::string side::compilefrom(source& in) {
  std::vector<unsigned char> rec(k->compilepass.size);
  spool out(mem_, f_, held_);
  direct h(out);
  result r = compile(in, h, k->compilepass, rec.data(), defaultworkspace());
  if (r.st == status::readerr) return syserror("can't read", errno);
  if (r.st == status::writeerr) return syserror("can't hold its compiled records", out.err);
  if (r.st == status::overlong)
    return "item " + std::to_string(r.count + 1) + " has more than " +
           std::to_string(k->compilepass.targets.size()) + " data lines: vcompile stops there";
  return {};
}

bool side::rewind() {
  rd_.reset();
  if (f_) {
    if (std::fseek(f_, 0, SEEK_SET) != 0) return false;
    in_ = std::make_unique<filesource>(f_);
  } else {
    in_ = std::make_unique<memsource>(mem_);
  }
  rd_ = std::make_unique<recordreader>(*in_, k->compilepass.size);
  return true;
}

const unsigned char* side::next() { return rd_->next(); }

std::string toolargetext() {
  return "more than " + std::to_string(maxfilebytes >> 30) +
         " GiB, far more than any shop's compiled file: not read further";
}

std::string cutshort(std::uint64_t tail, std::uint64_t records) {
  return "cut short: " + count(tail, "byte") + " after record " + std::to_string(records) +
         (tail == 1 ? " is" : " are") + " not a whole record";
}

}  // namespace varnook
