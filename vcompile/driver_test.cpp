// The driver's run over files of a test's own: what it reports and leaves where an output is cut
// short, where the system does not cut it back, and where the operator stops the run.
#include "vcompile/driver.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>

#include "core/space.h"

namespace varnook {
namespace {

// How the system answers a cut back to whole records.
enum class cut { done, ignored, refused, nosize };

// A system held in memory: control files and outputs are strings, and each case sets how much the
// outputs take, how a cut is answered and when the operator stops the run.
class testfiles final : public files {
 public:
  testfiles(std::size_t room, cut c, std::string stopon) : room_(room), cut_(c), stopon_(stopon) {}

  source* openctl(std::string_view upper) override {
    return &in_.emplace(ctl_[std::string(upper)]);
  }
  handoff* createout(std::string_view upper) override {
    // A map's elements stay where they are as others are added, so out_ remains good until the
    // next output is created.
    out_ = &outs[std::string(upper)];
    out_->clear();
    return &hand_.emplace(sink_);
  }
  void closectl() override { in_.reset(); }
  void endout() override { hand_.reset(); }
  std::int64_t outsize() override {
    return cut_ == cut::nosize ? -1 : static_cast<std::int64_t>(out_->size());
  }
  bool cutout(std::uint64_t size) override {
    // With cut::ignored the size stays but the answer is still true, so only the driver's second
    // look at outsize can notice. With cut::nosize the driver gives up before it asks for a cut.
    if (cut_ == cut::done) out_->resize(size);
    return cut_ != cut::refused;
  }
  bool closeout() override { return true; }
  bool stopped() override { return stopped_; }
  void say(std::string_view text) override {
    report += text;
    // Searches the whole report, not just text, since the driver says a line in pieces: "|
    // Compiling " and the file's name come in separate calls. Once set, stopped_ stays set.
    if (!stopon_.empty() && report.find(stopon_) != std::string::npos) stopped_ = true;
  }

  std::map<std::string, std::string> outs;
  std::string report;

 private:
  // Takes room_ bytes in all, and nothing once the run is stopped.
  struct roomsink final : sink {
    explicit roomsink(testfiles& f) : f_(f) {}
    // Acts like a disk that fills up: it keeps the part that fits and returns false for the rest.
    // The room is shared by all outputs of a run and is not given back by a cut.
    bool write(const unsigned char* p, std::size_t n) override {
      if (f_.stopped_) return false;
      std::size_t fits = n < f_.room_ ? n : f_.room_;
      f_.out_->append(reinterpret_cast<const char*>(p), fits);
      f_.room_ -= fits;
      return fits == n;
    }
    testfiles& f_;
  };

  // Each "&" ends a record, so these give the 3, 1 and 1 records that the expected reports count.
  std::map<std::string, std::string> ctl_ = {
      {"CATALOG.CTL",
       "Yarn\nWool\n6.95\n0.25\n&\nYarn\nSilk\n9\n0.1\n&\nTools\nHook\n3\n0.05\n&\n"},
      {"PAYMETH.CTL", "Cash\n&\n"},
      {"SHIPPERS.CTL", "Post\n3.5\n2\n7\n10\n&\n"}};
  std::size_t room_;
  cut cut_;
  std::string stopon_;
  bool stopped_ = false;
  std::string* out_ = nullptr;
  std::optional<memsource> in_;
  roomsink sink_{*this};
  std::optional<direct> hand_;
};

space mem;

// Far more than the outputs need (the catalog's three records take 1374 bytes), so the room never
// runs out.
constexpr std::size_t all = 1 << 20;
constexpr const char* head = "\nVarnook Compiler v1.0\n\n| Compiling CATALOG.CTL\n";
// Follows head and ends where the last pass has begun; each case adds what comes after.
constexpr const char* counts =
    "| 3 records successfully compiled in CATALOG.CTL\n| Compiling PAYMETH.CTL\n"
    "| 1 records successfully compiled in PAYMETH.CTL\n| Compiling SHIPPERS.CTL\n";

// With room for 600 bytes, the catalog gets one record of 458 and 142 bytes of the next; a cut
// that works leaves 458, one that does not leaves 600. Any failure ends the run with status 1
// before the next pass. A stop hides the write error it causes, so those cases expect no "Can't
// write" line, and one that comes after the last count still replaces "| Done".
TEST(run, reportswhatisleftofanoutput) {
  const struct {
    const char* what;
    std::size_t room;  // bytes the outputs take in all
    cut c;
    const char* stopon;  // the report's text at which the operator stops the run
    std::string report;
    int status;
    std::size_t cat;  // bytes left in VARNOOK.CAT
  } cases[] = {
      {"all written", all, cut::done, "",
       std::string(head) + counts + "| 1 records successfully compiled in SHIPPERS.CTL\n| Done\n",
       0, 3 * 458},
      {"cut short and cut back", 600, cut::done, "",
       std::string(head) + "Error! Can't write VARNOOK.CAT\n", 1, 458},
      {"a cut the system reports but does not make", 600, cut::ignored, "",
       std::string(head) + "Error! Can't write VARNOOK.CAT\nError! Can't cut back VARNOOK.CAT\n", 1,
       600},
      {"a cut refused", 600, cut::refused, "",
       std::string(head) + "Error! Can't write VARNOOK.CAT\nError! Can't cut back VARNOOK.CAT\n", 1,
       600},
      {"a size that cannot be told", all, cut::nosize, "",
       std::string(head) + "Error! Can't write VARNOOK.CAT\nError! Can't cut back VARNOOK.CAT\n", 1,
       3 * 458},
      {"stopped before the first write", all, cut::done, "| Compiling CATALOG.CTL",
       std::string(head) + "Error! Stopped by Ctrl-C\n", 1, 0},
      {"stopped as the last pass begins", all, cut::done, "| Compiling SHIPPERS.CTL",
       std::string(head) + counts + "Error! Stopped by Ctrl-C\n", 1, 3 * 458},
      {"stopped as the last count is said", all, cut::done, "compiled in SHIPPERS.CTL",
       std::string(head) + counts +
           "| 1 records successfully compiled in SHIPPERS.CTL\nError! Stopped by Ctrl-C\n",
       1, 3 * 458},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // New files for each case: the room, the stop and the outputs of one do not reach the next.
    testfiles f(c.room, c.c, c.stopon);
    EXPECT_EQ(run(f, mem.work()), c.status);
    EXPECT_EQ(f.report, c.report);
    EXPECT_EQ(f.outs["VARNOOK.CAT"].size(), c.cat);
  }
}

}  // namespace
}  // namespace varnook
