// A hive whose write-ahead log holds forecasts not yet folded into the
// database (a crash or power cut between saves and their fold) and is then
// damaged. SQLite would silently stop reading at the damage, so forecasts
// saved after it would vanish without a word, and the next save would
// overwrite the log for good. Damage before the log's last transaction makes
// the hive not sound (nothing found, saves refused, no byte changed, so the
// log can still be rescued); damage inside the last transaction is what a
// write torn by a power cut looks like, and costs exactly that one save.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "forecast.h"
#include "hive_probe.h"
#include "support/files.h"
#include "support/test_hive.h"

namespace selvora::reliability {
namespace {

namespace fs = std::filesystem;

constexpr int kInTheLog = 20;

Text NameOf(int i) { return RecordName(u"Kunde" + DecimalText(i), MonthLabel({2013, 5, 1})); }

// The log's frames: where each lies and whether it ends a transaction.
struct Frames {
  std::size_t pageSize = 0;
  std::vector<std::size_t> offsets;  // of each frame's 24-byte header
  std::vector<std::size_t> commits;  // indexes of commit frames
};
std::uint32_t Big32(const std::string& b, std::size_t at) {
  return std::uint32_t{static_cast<unsigned char>(b[at])} << 24 | std::uint32_t{static_cast<unsigned char>(b[at + 1])} << 16 |
         std::uint32_t{static_cast<unsigned char>(b[at + 2])} << 8 | static_cast<unsigned char>(b[at + 3]);
}
Frames FramesOf(const std::string& log) {
  Frames f;
  f.pageSize = Big32(log, 8);
  for (std::size_t at = 32, i = 0; at + 24 + f.pageSize <= log.size(); at += 24 + f.pageSize, ++i) {
    f.offsets.push_back(at);
    if (Big32(log, at + 4) != 0) f.commits.push_back(i);
  }
  return f;
}
void FlipPageByte(std::string& log, const Frames& f, std::size_t frame) { log[f.offsets.at(frame) + 24 + 100] ^= 0x5A; }

struct LogDamage {
  const char* name;
  void (*damage)(std::string& log, const Frames& frames);
  bool sound;  // true: only the last save is lost; false: the hive is not sound
};
void PrintTo(const LogDamage& c, std::ostream* os) { *os << c.name; }

class DamagedLog : public ::testing::TestWithParam<LogDamage> {};

TEST_P(DamagedLog, NeverLosesMoreThanTheTornLastSaveWithoutAWord) {
  testing::TestHive hive;
  const ForecastStore store = StoreOn(hive.File());
  store.Save(NameOf(0), ForecastFor(0));
  hive.Settle();  // the first forecast in the database, the others in the log
  std::vector<std::pair<Text, Text>> saves;
  for (int i = 1; i <= kInTheLog; ++i) saves.emplace_back(NameOf(i), ForecastFor(static_cast<std::uint64_t>(i)));
  AddForecastsToTheLog(hive.File(), saves);
  const fs::path logFile = hive.File().string() + "-wal";
  std::string log = ReadBytes(logFile);
  const Frames frames = FramesOf(log);
  ASSERT_EQ(frames.commits.size(), static_cast<std::size_t>(kInTheLog)) << "one transaction per save";
  GetParam().damage(log, frames);
  WriteBytes(logFile, log);
  const auto before = testing::SnapshotOf(hive.Folder());

  if (GetParam().sound) {
    for (int i = 0; i < kInTheLog; ++i) EXPECT_EQ(store.Load(NameOf(i)), ForecastFor(static_cast<std::uint64_t>(i)));
    EXPECT_EQ(store.Load(NameOf(kInTheLog)), u"") << "the torn last save is dropped";
    EXPECT_NO_THROW(store.Save(u"NeuMai - 2013", ForecastFor(99)));
    EXPECT_EQ(store.Load(u"NeuMai - 2013"), ForecastFor(99));
    EXPECT_EQ(IntegrityCheck(hive.File()), "ok");
    return;
  }
  for (int i = 0; i <= kInTheLog; ++i) {
    EXPECT_EQ(store.Load(NameOf(i)), u"") << "a hive with a damaged log is not sound: nothing is found";
  }
  try {
    store.Save(u"NeuMai - 2013", ForecastFor(99));
    ADD_FAILURE() << "a save went into a hive with a damaged log";
  } catch (const ERegistryException& e) {
    EXPECT_EQ(e.Message(), u"Fehler beim Setzen der Daten für 'NeuMai - 2013'");
  }
  EXPECT_EQ(testing::ChangesBetween(before, testing::SnapshotOf(hive.Folder())), "")
      << "neither the database nor the log may change";
}

INSTANTIATE_TEST_SUITE_P(
    Log, DamagedLog,
    ::testing::Values(
        LogDamage{"FrameInTheMiddleScrambled",
                  [](std::string& log, const Frames& f) { FlipPageByte(log, f, f.offsets.size() / 2); }, false},
        LogDamage{"FirstFrameScrambled", [](std::string& log, const Frames& f) { FlipPageByte(log, f, 0); }, false},
        LogDamage{"HeaderScrambled", [](std::string& log, const Frames&) { log[12] ^= 0x01; }, false},
        LogDamage{"FrameCutOutOfTheMiddle",
                  [](std::string& log, const Frames& f) {
                    const std::size_t at = f.offsets[f.offsets.size() / 2];
                    log.erase(at, 24 + f.pageSize);
                  },
                  false},
        LogDamage{"LastCommitFrameTorn",
                  [](std::string& log, const Frames& f) { FlipPageByte(log, f, f.commits.back()); }, true},
        LogDamage{"CutInsideTheLastTransaction",
                  [](std::string& log, const Frames& f) { log.resize(f.offsets[f.commits.back()] + 100); }, true}),
    [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace selvora::reliability

namespace selvora::reliability {
namespace {

// A log copied over from another hive would make ours read as that one, and
// the next save would land on top of it without a word.
TEST(ForeignLog, LogOfAnotherHiveMakesOursNotSoundAndNothingChanges) {
  testing::TestHive ours, theirs;
  StoreOn(ours.File()).Save(NameOf(1), ForecastFor(1));
  const ForecastStore theirStore = StoreOn(theirs.File());
  theirStore.Save(NameOf(1), ForecastFor(2));
  {
    // A reader of theirs keeps their saves from being folded: they stay in
    // their log, as after a crash.
    const HiveHolder reader(theirs.File(), "BEGIN; SELECT count(*) FROM hive_value;");
    ASSERT_TRUE(reader.Holding());
    for (int i = 2; i <= 5; ++i) theirStore.Save(NameOf(i), ForecastFor(static_cast<std::uint64_t>(i) + 100));
    const std::string theirLog = ReadBytes(theirs.File().string() + "-wal");
    ASSERT_FALSE(theirLog.empty());
    WriteBytes(ours.File().string() + "-wal", theirLog);
  }
  const auto before = testing::SnapshotOf(ours.Folder());
  const ForecastStore store = StoreOn(ours.File());
  for (int i = 1; i <= 5; ++i) EXPECT_EQ(store.Load(NameOf(i)), u"") << "read as the other hive";
  EXPECT_THROW(store.Save(u"NeuMai - 2013", ForecastFor(99)), ERegistryException);
  EXPECT_EQ(testing::ChangesBetween(before, testing::SnapshotOf(ours.Folder())), "");
}

}  // namespace
}  // namespace selvora::reliability
