// Another copy of the program stopped in the middle of its own load or save
// (Ctrl+Z, a debugger, a frozen process group, a very slow disk) and left
// there. Whatever it holds at that moment, this copy's month pick must read
// the stored forecast or fail with the read error, never report "nothing
// stored" (the next calculate would overwrite the forecast), and neither a
// load nor a save may freeze the window for longer than its wait.
//
// "Every point" is taken literally: the other copy runs under ptrace and is
// stopped at the entry of its first, second, third ... system call, until its
// operation has run to the end. Between two system calls a process can change
// nothing another process sees on disk or in a lock, so this walks every state
// the other copy can leave the hive's files and locks in.
#include <gtest/gtest.h>

#include <signal.h>
#include <sqlite3.h>
#include <sys/ptrace.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <memory>
#include <stdexcept>

#include "forecast.h"
#include "hive_probe.h"
#include "support/test_hive.h"

namespace selvora::reliability {
namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

constexpr TextView kStored = u"AnnaMai - 2013";
constexpr TextView kOthers = u"BertaMai - 2013";
// Far above the waits (0.4 s for a load, 1.6 s for a save in all) and far
// below the ten seconds SQLite's own retry loop can sleep when nobody bounds
// it: a failure here is a frozen window, not a slow machine.
constexpr auto kNoFreeze = std::chrono::seconds(4);

enum class Operation { Load, Save };

struct StopCase {
  const char* name;
  Operation other;  // what the stopped copy was doing
  Operation mine;   // what this copy does meanwhile
  // No hive yet: the stopped copy makes it with its save of the forecast
  // this copy loads. Until that save has committed, "nothing stored" is the
  // truth; once it has, it is a misreport.
  bool newHive = false;
};
void PrintTo(const StopCase& c, std::ostream* os) { *os << c.name; }

// The other copy, traced: runs its operation once it is let go, stopping at
// every system call on the way while the test wants it to.
class TracedCopy {
 public:
  TracedCopy(const std::filesystem::path& hive, Operation what, TextView name, std::uint64_t seed) {
    std::fflush(nullptr);
    pid_ = fork();
    if (pid_ < 0) throw std::runtime_error("fork failed");
    if (pid_ == 0) {
      ptrace(PTRACE_TRACEME, 0, nullptr, nullptr);
      raise(SIGSTOP);
      try {
        const ForecastStore store = StoreOn(hive);
        if (what == Operation::Save) {
          store.Save(name, ForecastFor(seed));
        } else {
          (void)store.Load(kStored);
        }
      } catch (...) {
        // A failed operation is allowed here: the test stops this copy at
        // points where its own waits may run out; only this copy's effect
        // on the other one counts.
      }
      std::fflush(nullptr);
      _exit(0);
    }
    int status = 0;
    if (waitpid(pid_, &status, 0) != pid_ || !WIFSTOPPED(status)) throw std::runtime_error("the copy did not stop");
    ptrace(PTRACE_SETOPTIONS, pid_, nullptr, PTRACE_O_TRACESYSGOOD | PTRACE_O_EXITKILL);
  }
  ~TracedCopy() {
    kill(pid_, SIGKILL);
    int status = 0;
    while (waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
    }
  }
  TracedCopy(const TracedCopy&) = delete;
  TracedCopy& operator=(const TracedCopy&) = delete;

  // Lets the copy run to the entry of its `calls`-th system call and stops it
  // there. False when it finished its operation before that.
  bool StopAtCall(int calls) {
    int entries = 0;
    bool inCall = false;
    for (;;) {
      if (ptrace(PTRACE_SYSCALL, pid_, nullptr, nullptr) != 0) return false;
      int status = 0;
      if (waitpid(pid_, &status, 0) != pid_ || WIFEXITED(status) || WIFSIGNALED(status)) return false;
      if (!WIFSTOPPED(status) || WSTOPSIG(status) != (SIGTRAP | 0x80)) continue;
      inCall = !inCall;  // syscall stops come in pairs: entry, then exit
      if (inCall && ++entries == calls) return true;
    }
  }

 private:
  pid_t pid_ = -1;
};

struct Outcome {
  Clock::duration longest{};
  int points = 0, misreported = 0, readErrors = 0, saveErrors = 0;
};

class CopyStoppedAtEveryPoint : public ::testing::TestWithParam<StopCase> {};

TEST_P(CopyStoppedAtEveryPoint, LoadsReadTheForecastOrFailLoudlyAndNothingFreezes) {
  const StopCase& c = GetParam();
  testing::TestHive hive;
  const ForecastStore store = StoreOn(hive.File());
  if (!c.newHive) store.Save(kStored, ForecastFor(1));
  Text stored = c.newHive ? Text() : ForecastFor(1);
  Outcome out;

  for (int call = 1;; ++call) {
    SCOPED_TRACE("the other copy stopped at the entry of its system call " + std::to_string(call));
    if (c.newHive) {
      for (const char* suffix : {"", "-wal", "-shm", "-journal"})
        std::filesystem::remove(hive.File().string() + suffix);
    }
    auto other = std::make_unique<TracedCopy>(hive.File(), c.other, c.newHive ? kStored : kOthers,
                                              static_cast<std::uint64_t>(call));
    if (!other->StopAtCall(call)) {
      if (c.newHive) stored = ForecastFor(static_cast<std::uint64_t>(call));  // its save ran to the end
      break;
    }
    ++out.points;

    const auto started = Clock::now();
    if (c.mine == Operation::Load) {
      try {
        const Text got = store.Load(kStored);
        if (c.newHive) {
          // Nothing stored is right only if the stopped copy's save had not
          // committed; once that copy is gone, a load shows what it had.
          if (got.empty()) {
            other.reset();
            stored = store.Load(kStored);
          } else {
            stored = ForecastFor(static_cast<std::uint64_t>(call));
          }
        }
        if (got != stored) {
          ++out.misreported;
          ADD_FAILURE() << "the load found '" << ToUtf8(got) << "' instead of the stored forecast '" << ToUtf8(stored)
                        << "'";
        }
      } catch (const ERegistryException& e) {
        ++out.readErrors;
        EXPECT_EQ(e.Message(), u"Fehler beim Lesen der Daten für 'AnnaMai - 2013'");
      }
    } else {
      const Text next = ForecastFor(static_cast<std::uint64_t>(1000 + call));
      try {
        store.Save(kStored, next);
        stored = next;
      } catch (const ERegistryException& e) {
        ++out.saveErrors;
        EXPECT_EQ(e.Message(), u"Fehler beim Setzen der Daten für 'AnnaMai - 2013'");
      }
    }
    const auto took = Clock::now() - started;
    out.longest = std::max(out.longest, took);
    EXPECT_LT(took, kNoFreeze) << (c.mine == Operation::Load ? "the month pick froze" : "the save froze");
  }

  // The walk must have reached real points of the other copy's operation
  // (opening, reading, writing, folding), not ended at once.
  EXPECT_GT(out.points, 20);
  EXPECT_EQ(store.Load(kStored), stored) << "after the other copy was gone";
  EXPECT_EQ(IntegrityCheck(hive.File()), "ok");
  const auto ms = [](Clock::duration d) { return std::chrono::duration_cast<milliseconds>(d).count(); };
  std::printf(
      "[ figures  ] %s: %d points, longest operation %lld ms, %d read errors, %d save errors, "
      "%d forecasts misreported\n",
      c.name, out.points, static_cast<long long>(ms(out.longest)), out.readErrors, out.saveErrors, out.misreported);
}

INSTANTIATE_TEST_SUITE_P(Stopped, CopyStoppedAtEveryPoint,
                         ::testing::Values(StopCase{"InItsSaveWhileThisLoads", Operation::Save, Operation::Load},
                                           StopCase{"InItsLoadWhileThisLoads", Operation::Load, Operation::Load},
                                           StopCase{"InItsSaveWhileThisSaves", Operation::Save, Operation::Save},
                                           StopCase{"InItsLoadWhileThisSaves", Operation::Load, Operation::Save},
                                           StopCase{"InItsFirstSaveIntoANewHiveWhileThisLoads", Operation::Save,
                                                    Operation::Load, true}),
                         [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace selvora::reliability
