// Two copies of the program saving into one hive at the same moment, as two
// open windows of the program on one machine would. What must hold: every
// save is either stored or reported with the save error, none is lost, and
// none that was reported is found stored. How many are reported depends on
// the machine's load (each waits its second at most) and is printed, not
// checked.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <map>
#include <set>
#include <vector>

#include "forecast.h"
#include "hive_probe.h"
#include "support/test_hive.h"

namespace selvora::reliability {
namespace {

constexpr int kProcesses = 2;
constexpr int kSavesEach = 500;
constexpr int kSharedNames = 25;  // both processes write these, ten times each
constexpr int kOwnNames = 125;    // per process, twice each

// Save i of process p: even saves go to the shared names, each process with
// its own spelling (the registry folds case, so both spellings name one
// value), odd saves to the process's own names. `key` is the same for both
// spellings, for the bookkeeping below.
struct Save {
  Text name;
  Text key;
  Text forecast;
};
Save SaveOf(int p, int i) {
  const Text label = MonthLabel({2013, 3, 1});
  const Text forecast = ForecastFor(static_cast<std::uint64_t>(p * kSavesEach + i + 1));
  if (i % 2 == 0) {
    const Text n = DecimalText((i / 2) % kSharedNames);
    return {RecordName((p == 0 ? u"Jürgen" : u"JÜRGEN") + n, label), u"shared " + n, forecast};
  }
  const Text own = u"Eigen" + DecimalText(p) + u"-" + DecimalText((i / 2) % kOwnNames);
  return {RecordName(own, label), own, forecast};
}

// Each process saves its names in order, so a name ends with the last
// forecast one of the processes stored to it, never an earlier one and never
// one whose save was reported as failed. `failed` holds, per process, the
// saves that were reported.
std::map<Text, std::pair<Text, std::set<Text>>> FinalForecasts(const std::vector<std::set<int>>& failed) {
  std::map<Text, std::pair<Text, std::set<Text>>> finals;  // key -> (a spelling, allowed)
  for (int p = 0; p < kProcesses; ++p) {
    std::map<Text, Save> last;
    for (int i = 0; i < kSavesEach; ++i) {
      Save s = SaveOf(p, i);
      finals[s.key].first = s.name;
      if (failed[static_cast<std::size_t>(p)].count(i) == 0) last[s.key] = s;
    }
    for (const auto& [key, s] : last) finals[key].second.insert(s.forecast);
  }
  // A name no save of which was stored holds nothing.
  for (auto& [key, expected] : finals) {
    if (expected.second.empty()) expected.second.insert(Text());
  }
  return finals;
}

std::filesystem::path FailedList(const testing::TestHive& hive, int p) {
  return hive.Folder() / ("failed-" + std::to_string(p));
}

struct ConcurrentCase {
  const char* name;
  bool hiveExists;  // false: both processes find no file and create it at once
};
void PrintTo(const ConcurrentCase& c, std::ostream* os) { *os << c.name; }

class ConcurrentSaves : public ::testing::TestWithParam<ConcurrentCase> {};

TEST_P(ConcurrentSaves, EverySaveStoredOrReportedNoneLostNoneHidden) {
  testing::TestHive hive;
  const ForecastStore store = StoreOn(hive.File());
  if (GetParam().hiveExists) store.Save(u"AnnaMai - 2013", ForecastFor(1));

  ChildGate gate;
  std::vector<pid_t> children;
  for (int p = 0; p < kProcesses; ++p) {
    children.push_back(StartChild(
        [&hive, p] {
          const ForecastStore own = StoreOn(hive.File());
          std::ofstream failed(FailedList(hive, p));
          for (int i = 0; i < kSavesEach; ++i) {
            const Save s = SaveOf(p, i);
            try {
              own.Save(s.name, s.forecast);
            } catch (const ERegistryException& e) {
              if (e.Message() != u"Fehler beim Setzen der Daten für '" + s.name + u"'") throw;
              failed << i << '\n';
            }
          }
        },
        &gate));
  }
  gate.Open();
  for (const pid_t child : children) {
    const ChildEnd end = WaitForChild(child);
    EXPECT_TRUE(end.exited && end.code == 0)
        << "a process failed otherwise than with the save error: " << end.Describe();
  }
  std::vector<std::set<int>> failed(kProcesses);
  std::size_t reported = 0;
  for (int p = 0; p < kProcesses; ++p) {
    std::ifstream list(FailedList(hive, p));
    for (int i; list >> i;) failed[static_cast<std::size_t>(p)].insert(i);
    reported += failed[static_cast<std::size_t>(p)].size();
  }
  std::printf("[ figures  ] %s: %d saves, %zu reported with the save error\n", GetParam().name, kProcesses * kSavesEach,
              reported);

  EXPECT_EQ(IntegrityCheck(hive.File()), "ok");
  const auto finals = FinalForecasts(failed);
  for (const auto& [key, expected] : finals) {
    const auto& [spelling, allowed] = expected;
    const Text got = store.Load(spelling);
    EXPECT_TRUE(allowed.count(got)) << ToUtf8(spelling) << " holds '" << ToUtf8(got) << "'";
  }
  long long stored = GetParam().hiveExists ? 1 : 0;
  for (const auto& [key, expected] : finals) stored += expected.second.count(Text()) == 0 ? 1 : 0;
  EXPECT_EQ(ValueCount(hive.File()), stored) << "one value per name, whatever its spelling";
}

INSTANTIATE_TEST_SUITE_P(TwoProcesses, ConcurrentSaves,
                         ::testing::Values(ConcurrentCase{"IntoAnExistingHive", true},
                                           ConcurrentCase{"IntoAHiveBothCreate", false}),
                         [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace selvora::reliability
