// Two copies of the program saving into one hive at the same moment, as two
// open windows of the program on one machine would.
#include <gtest/gtest.h>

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
// forecast one of the processes wrote to it, never an earlier one.
std::map<Text, std::pair<Text, std::set<Text>>> FinalForecasts() {
  std::map<Text, std::pair<Text, std::set<Text>>> finals;  // key -> (a spelling, allowed)
  for (int p = 0; p < kProcesses; ++p) {
    std::map<Text, Save> last;
    for (int i = 0; i < kSavesEach; ++i) {
      Save s = SaveOf(p, i);
      last[s.key] = s;
    }
    for (const auto& [key, s] : last) {
      finals[key].first = s.name;
      finals[key].second.insert(s.forecast);
    }
  }
  return finals;
}

struct ConcurrentCase {
  const char* name;
  bool hiveExists;  // false: both processes find no file and create it at once
};
void PrintTo(const ConcurrentCase& c, std::ostream* os) { *os << c.name; }

class ConcurrentSaves : public ::testing::TestWithParam<ConcurrentCase> {};

TEST_P(ConcurrentSaves, EverySaveHoldsAndTheHiveStaysSound) {
  testing::TestHive hive;
  const ForecastStore store = StoreOn(hive.File());
  if (GetParam().hiveExists) store.Save(u"AnnaMai - 2013", ForecastFor(1));

  ChildGate gate;
  std::vector<pid_t> children;
  for (int p = 0; p < kProcesses; ++p) {
    children.push_back(StartChild(
        [&hive, p] {
          const ForecastStore own = StoreOn(hive.File());
          for (int i = 0; i < kSavesEach; ++i) {
            const Save s = SaveOf(p, i);
            own.Save(s.name, s.forecast);
          }
        },
        &gate));
  }
  gate.Open();
  for (const pid_t child : children) {
    const ChildEnd end = WaitForChild(child);
    EXPECT_TRUE(end.exited && end.code == 0) << "a process's save failed: " << end.Describe();
  }

  EXPECT_EQ(IntegrityCheck(hive.File()), "ok");
  const auto finals = FinalForecasts();
  for (const auto& [key, expected] : finals) {
    const auto& [spelling, allowed] = expected;
    const Text got = store.Load(spelling);
    EXPECT_TRUE(allowed.count(got)) << ToUtf8(spelling) << " holds '" << ToUtf8(got) << "'";
  }
  EXPECT_EQ(ValueCount(hive.File()), static_cast<long long>(finals.size()) + (GetParam().hiveExists ? 1 : 0))
      << "one value per name, whatever its spelling";
}

INSTANTIATE_TEST_SUITE_P(TwoProcesses, ConcurrentSaves,
                         ::testing::Values(ConcurrentCase{"IntoAnExistingHive", true},
                                           ConcurrentCase{"IntoAHiveBothCreate", false}),
                         [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace selvora::reliability
