// A copy of the program killed (SIGKILL: no clean-up of any kind) while it
// saves. Whatever moment the kill hits, the hive must stay sound, hold for
// every name either the forecast it had or the one being written, and take
// the next save.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <random>
#include <vector>

#include "forecast.h"
#include "hive_probe.h"
#include "support/test_hive.h"

namespace selvora::reliability {
namespace {

namespace fs = std::filesystem;

constexpr int kKills = 20;
constexpr int kNames = 12;

struct KillCase {
  const char* name;
  bool newHiveEachTime;  // the kill lands in the very first save, while the hive is being made
  int maxDelayMicroseconds;
};
void PrintTo(const KillCase& c, std::ostream* os) { *os << c.name; }

class KilledWhileSaving : public ::testing::TestWithParam<KillCase> {};

TEST_P(KilledWhileSaving, HiveStaysSoundWithOldOrNewForecasts) {
  const KillCase& c = GetParam();
  testing::TestHive hive;
  const fs::path file = hive.File();
  const ForecastStore store = StoreOn(file);

  std::vector<Text> names;
  for (int j = 0; j < kNames; ++j) names.push_back(RecordName(u"Kunde" + DecimalText(j), MonthLabel({2014, 1 + j, 1})));
  std::vector<Text> old(kNames);
  if (!c.newHiveEachTime) {
    for (int j = 0; j < kNames; ++j) store.Save(names[j], old[j] = ForecastFor(j + 1));
  }

  const unsigned seed = std::random_device{}();
  SCOPED_TRACE("kill delays drawn with seed " + std::to_string(seed));
  std::mt19937 draw(seed);
  std::uniform_int_distribution<int> delay(0, c.maxDelayMicroseconds);

  for (int attempt = 1; attempt <= kKills; ++attempt) {
    SCOPED_TRACE("kill " + std::to_string(attempt));
    if (c.newHiveEachTime) {
      for (const char* suffix : {"", "-wal", "-shm"}) fs::remove(file.string() + suffix);
      old.assign(kNames, Text());
    }
    std::vector<Text> next(kNames);
    for (int j = 0; j < kNames; ++j) next[j] = ForecastFor(static_cast<std::uint64_t>(1000 * attempt + j));

    const pid_t child = StartChild([&] {
      const ForecastStore saver = StoreOn(file);
      for (;;) {
        for (int j = 0; j < kNames; ++j) saver.Save(names[j], next[j]);
      }
    });
    usleep(static_cast<useconds_t>(delay(draw)));
    kill(child, SIGKILL);
    const ChildEnd end = WaitForChild(child);
    ASSERT_FALSE(end.exited) << "the saving process stopped by itself (a save failed): " << end.Describe();

    if (fs::exists(file)) {
      ASSERT_EQ(IntegrityCheck(file), "ok");
    }
    for (int j = 0; j < kNames; ++j) {
      const Text got = store.Load(names[j]);
      EXPECT_TRUE(got == old[j] || got == next[j]) << ToUtf8(names[j]) << " holds '" << ToUtf8(got) << "'";
      old[j] = got;
    }
    const Text probe = ForecastFor(static_cast<std::uint64_t>(attempt));
    ASSERT_NO_THROW(store.Save(u"NachherMai - 2013", probe)) << "the hive no longer takes a save";
    EXPECT_EQ(store.Load(u"NachherMai - 2013"), probe);
  }
}

INSTANTIATE_TEST_SUITE_P(Sigkill, KilledWhileSaving,
                         ::testing::Values(KillCase{"LoopingSavesIntoAnExistingHive", false, 8000},
                                           KillCase{"FirstSavesIntoANewHive", true, 3000}),
                         [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace selvora::reliability
