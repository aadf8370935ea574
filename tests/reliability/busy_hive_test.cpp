// Another program holding the hive while the user picks a month or saves.
// The real registry never fails a read because someone else is writing; the
// hive cannot promise that against a program that locks it outright, but it
// never freezes the window for long and never passes "could not look" off as
// "nothing stored" (which would let the next calculate overwrite the stored
// forecast): such a load fails with "Fehler beim Lesen der Daten für '…'".
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <chrono>
#include <stdexcept>

#include "forecast.h"
#include "hive_probe.h"
#include "support/test_hive.h"

namespace selvora::reliability {
namespace {

using Clock = std::chrono::steady_clock;

constexpr TextView kRecord = u"AnnaMai - 2013";
// The window must not freeze for seconds; each operation gives up well
// before this (the figure itself is measured in docs/reliability.md).
constexpr auto kNoFreeze = std::chrono::seconds(2);

enum class Expect { Stored, ReadError };

struct HolderCase {
  const char* name;
  const char* sql;       // what the other program runs and then holds
  Expect load;           // what a month pick sees meanwhile
  bool saveGoesThrough;  // whether a save can be written meanwhile
};
void PrintTo(const HolderCase& c, std::ostream* os) { *os << c.name; }

class HiveHeldByAnotherProgram : public ::testing::TestWithParam<HolderCase> {};

TEST_P(HiveHeldByAnotherProgram, LoadsFailLoudlyOrSeeTheForecastNeverNothingAndNothingIsLost) {
  const HolderCase& c = GetParam();
  testing::TestHive hive;
  const ForecastStore store = StoreOn(hive.File());
  store.Save(kRecord, ForecastFor(1));

  {
    const HiveHolder holder(hive.File(), c.sql);
    ASSERT_TRUE(holder.Holding());

    const auto started = Clock::now();
    if (c.load == Expect::Stored) {
      EXPECT_EQ(store.Load(kRecord), ForecastFor(1));
    } else {
      try {
        const Text got = store.Load(kRecord);
        ADD_FAILURE() << "a held hive read as '" << ToUtf8(got) << "'";
      } catch (const ERegistryException& e) {
        EXPECT_EQ(e.Message(), u"Fehler beim Lesen der Daten für 'AnnaMai - 2013'");
      }
    }
    EXPECT_LT(Clock::now() - started, kNoFreeze) << "the month pick froze";

    const auto saveStarted = Clock::now();
    if (c.saveGoesThrough) {
      EXPECT_NO_THROW(store.Save(kRecord, ForecastFor(2)));
    } else {
      try {
        store.Save(kRecord, ForecastFor(2));
        ADD_FAILURE() << "the save went through a held hive";
      } catch (const ERegistryException& e) {
        EXPECT_EQ(e.Message(), u"Fehler beim Setzen der Daten für 'AnnaMai - 2013'");
      }
    }
    EXPECT_LT(Clock::now() - saveStarted, kNoFreeze) << "the save froze";
  }

  EXPECT_EQ(store.Load(kRecord), c.saveGoesThrough ? ForecastFor(2) : ForecastFor(1)) << "after the other let go";
  EXPECT_EQ(IntegrityCheck(hive.File()), "ok");
}

INSTANTIATE_TEST_SUITE_P(
    Busy, HiveHeldByAnotherProgram,
    ::testing::Values(HolderCase{"ExclusiveLockingMode",
                                 "PRAGMA locking_mode = EXCLUSIVE; BEGIN EXCLUSIVE; "
                                 "UPDATE hive_key SET root = root || ''; COMMIT;",
                                 Expect::ReadError, false},
                      HolderCase{"OpenWriteTransaction",
                                 "BEGIN IMMEDIATE; INSERT INTO hive_key(root, path, fold) VALUES('x', x'', x'')",
                                 Expect::Stored, false},
                      // A reader keeps writers out until it ends (the rollback journal's
                      // rule): the save waits its second and reports that it failed.
                      HolderCase{"OpenReadTransaction", "BEGIN; SELECT count(*) FROM hive_value;", Expect::Stored,
                                 false}),
    [](const auto& info) { return info.param.name; });

// Another copy of the program saving without pause (each save takes the
// write lock and flushes, the busiest thing a copy does) while this one picks
// months: every pick must read the forecast, never a read error.
TEST(CopySavingMeanwhile, EveryLoadReadsTheForecast) {
  testing::TestHive hive;
  const ForecastStore store = StoreOn(hive.File());
  store.Save(kRecord, ForecastFor(1));
  ChildGate gate;
  const pid_t saver = StartChild(
      [&hive] {
        const ForecastStore other = StoreOn(hive.File());
        for (int i = 0; i < 300; ++i) other.Save(u"BertaMai - 2013", ForecastFor(static_cast<std::uint64_t>(i)));
      },
      &gate);
  gate.Open();
  int loads = 0, errors = 0, status = 0;
  while (waitpid(saver, &status, WNOHANG) == 0) {
    ++loads;
    try {
      if (store.Load(kRecord) != ForecastFor(1)) ++errors;
    } catch (const ERegistryException& e) {
      ADD_FAILURE() << "load " << loads << ": " << e.what();
      ++errors;
    }
  }
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "a save of the other copy failed";
  EXPECT_GT(loads, 50) << "the loads must overlap the saves";
  EXPECT_EQ(errors, 0) << "of " << loads << " loads";
}

// A disk with no room left, before any hive exists: nothing can be stored,
// so a month pick finds nothing at once and a save fails at once with the
// save error; neither waits for a disk that will not get emptier.
TEST(FullDisk, NoHiveYetLoadsNothingAndSaveFailsAtOnce) {
  testing::TestHive hive;
  const pid_t child = StartChild([&hive] {
    // No file of this process may grow past 0 bytes: every write fails as on
    // a full disk (SIGXFSZ ignored, so the write just returns short).
    signal(SIGXFSZ, SIG_IGN);
    const rlimit none{0, 0};
    if (setrlimit(RLIMIT_FSIZE, &none) != 0) throw std::runtime_error("setrlimit failed");
    const ForecastStore store = StoreOn(hive.File());
    auto started = Clock::now();
    if (!store.Load(kRecord).empty()) throw std::runtime_error("a load found something on an empty disk");
    if (Clock::now() - started > kNoFreeze) throw std::runtime_error("the month pick froze");
    started = Clock::now();
    try {
      store.Save(kRecord, ForecastFor(1));
      throw std::runtime_error("a save went through on a full disk");
    } catch (const ERegistryException& e) {
      if (e.Message() != u"Fehler beim Setzen der Daten für 'AnnaMai - 2013'") throw std::runtime_error(e.what());
    }
    if (Clock::now() - started > kNoFreeze) throw std::runtime_error("the save froze");
  });
  const ChildEnd end = WaitForChild(child);
  EXPECT_TRUE(end.exited && end.code == 0) << end.Describe();
  EXPECT_EQ(StoreOn(hive.File()).Load(kRecord), u"") << "nothing half-written is found afterwards";
}

}  // namespace
}  // namespace selvora::reliability
