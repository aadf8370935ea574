// A writer killed in the middle of a transaction on the hive, in each of the
// rollback journal's modes (the program's own, DELETE, and the TRUNCATE and
// PERSIST a tool may use): SQLite leaves a hot journal beside the file, which
// the next open rolls back. The program takes the hive as it is then (every
// forecast found, saves go on), and a copy of the program killed while doing
// so must not change that.
#include <gtest/gtest.h>

#include <signal.h>
#include <sqlite3.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <random>
#include <stdexcept>
#include <string>

#include "forecast.h"
#include "hive_probe.h"
#include "support/files.h"
#include "support/test_hive.h"

namespace selvora::reliability {
namespace {

namespace fs = std::filesystem;

constexpr TextView kRecord = u"AnnaMai - 2013";
constexpr int kKills = 12;

std::string JournalOf(const fs::path& hive) { return hive.string() + "-journal"; }

// Another program (plain SQLite) in `mode` killed halfway through a
// transaction that had already written pages into the file: with a cache of
// one page, its 50 new values spill into the database before any commit.
void ToolKilledWhileWriting(const fs::path& file, const std::string& mode) {
  const pid_t child = StartChild([&] {
    sqlite3* db = nullptr;
    sqlite3_open(file.c_str(), &db);
    const std::string sql =
        "PRAGMA journal_mode = " + mode +
        "; PRAGMA cache_size = 1; BEGIN;"
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 50) "
        "INSERT INTO hive_value(key, fold, name, type, data) "
        "SELECT (SELECT id FROM hive_key WHERE root = 'HKEY_LOCAL_MACHINE'), randomblob(8), randomblob(8), 3, "
        "zeroblob(3000) FROM n;";
    if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK) _exit(1);
    _exit(0);  // killed: no commit, no rollback, no clean-up
  });
  const ChildEnd end = WaitForChild(child);
  if (!end.exited || end.code != 0) throw std::runtime_error("the tool did not run: " + end.Describe());
}

struct ModeCase {
  const char* name;
  const char* mode;
};
void PrintTo(const ModeCase& c, std::ostream* os) { *os << c.name; }

class HiveInRollbackMode : public ::testing::TestWithParam<ModeCase> {};

TEST_P(HiveInRollbackMode, HotJournalOfAKilledWriterIsRolledBack) {
  testing::TestHive hive;
  const ForecastStore store = StoreOn(hive.File());
  store.Save(kRecord, ForecastFor(1));
  ToolKilledWhileWriting(hive.File(), GetParam().mode);
  ASSERT_GT(ReadBytes(JournalOf(hive.File())).size(), 0U) << "no hot journal was left";

  EXPECT_EQ(store.Load(kRecord), ForecastFor(1)) << "the stored forecast is hidden";
  ASSERT_NO_THROW(store.Save(kRecord, ForecastFor(2))) << "saves are blocked";
  EXPECT_EQ(store.Load(kRecord), ForecastFor(2));
  EXPECT_EQ(ValueCount(hive.File()), 1) << "the killed writer's values were not rolled back";
  EXPECT_EQ(IntegrityCheck(hive.File()), "ok");
}

// The same, with the program itself killed at a random moment while it
// rolls the journal back and saves: afterwards
// every forecast is its old or its new one and the next save goes through.
TEST_P(HiveInRollbackMode, CopyKilledWhileRecoveringLeavesEveryForecastFound) {
  testing::TestHive hive;
  const fs::path file = hive.File();
  const ForecastStore store = StoreOn(file);
  store.Save(kRecord, ForecastFor(1));
  Text old = ForecastFor(1);

  const unsigned seed = std::random_device{}();
  SCOPED_TRACE("kill delays drawn with seed " + std::to_string(seed));
  std::mt19937 draw(seed);
  std::uniform_int_distribution<int> delay(0, 6000);
  int hidden = 0, blocked = 0;
  for (int attempt = 1; attempt <= kKills; ++attempt) {
    SCOPED_TRACE("kill " + std::to_string(attempt));
    ToolKilledWhileWriting(file, GetParam().mode);
    const Text next = ForecastFor(static_cast<std::uint64_t>(100 + attempt));
    const pid_t child = StartChild([&] {
      const ForecastStore saver = StoreOn(file);
      for (;;) saver.Save(kRecord, next);
    });
    usleep(static_cast<useconds_t>(delay(draw)));
    kill(child, SIGKILL);
    const ChildEnd end = WaitForChild(child);
    ASSERT_FALSE(end.exited) << "the saving copy stopped by itself (a save failed): " << end.Describe();

    const Text got = store.Load(kRecord);
    if (got != old && got != next) ++hidden;
    EXPECT_TRUE(got == old || got == next) << "holds '" << ToUtf8(got) << "'";
    old = got;
    try {
      store.Save(u"NachherMai - 2013", next);
    } catch (const ERegistryException& e) {
      ++blocked;
      ADD_FAILURE() << e.what();
    }
    EXPECT_EQ(IntegrityCheck(file), "ok");
  }
  std::printf("[ figures  ] %s: %d kills, %d forecasts hidden, %d saves blocked\n", GetParam().name, kKills, hidden,
              blocked);
}

INSTANTIATE_TEST_SUITE_P(Journal, HiveInRollbackMode,
                         ::testing::Values(ModeCase{"Delete", "DELETE"}, ModeCase{"Truncate", "TRUNCATE"},
                                           ModeCase{"Persist", "PERSIST"}),
                         [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace selvora::reliability
