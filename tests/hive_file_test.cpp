// The emulated hive as a file: where it lives, what it looks like inside, and
// that a file which is not a sound hive is never changed.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <stdlib.h>

#include <fstream>
#include <iterator>

#include "TRegistry.h"
#include "support/test_hive.h"

namespace selvora {
namespace {

using testing::TestHive;
namespace fs = std::filesystem;

std::string Bytes(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

void WriteBytes(const fs::path& file, const std::string& bytes) {
  std::ofstream(file, std::ios::binary) << bytes;
}

constexpr TextView kRecord = u"AnnaMai - 2013";
constexpr TextView kForecast = u"012345678876543210";

// A hive that cannot be opened for writing: load finds nothing, save raises
// the write error, the file stays byte for byte as it was.
struct BrokenHiveCase {
  const char* name;
  // Prepares the hive folder; returns the accessor factory to use.
  std::function<ForecastStore(const TestHive&)> prepare;
};
void PrintTo(const BrokenHiveCase& c, std::ostream* os) { *os << c.name; }


ForecastStore StoreOn(fs::path file, TRegistry::HiveAccess access = TRegistry::HiveAccess::ReadWrite) {
  return ForecastStore([file, access] { return std::make_unique<TRegistry>(file, access); });
}

class BrokenHive : public ::testing::TestWithParam<BrokenHiveCase> {};

TEST_P(BrokenHive, LoadsNothingRefusesSavesAndTouchesNothing) {
  TestHive hive;
  hive.Store().Save(kRecord, kForecast);  // a sound hive with one forecast to start from
  hive.Settle();
  const ForecastStore store = GetParam().prepare(hive);
  const std::string before = Bytes(hive.File());

  EXPECT_EQ(store.Load(kRecord), u"");
  try {
    store.Save(kRecord, u"111111111111111111");
    FAIL() << "save must raise";
  } catch (const ERegistryException& e) {
    EXPECT_EQ(e.Message(), u"Fehler beim Setzen der Daten für 'AnnaMai - 2013'");
  }
  EXPECT_EQ(Bytes(hive.File()), before) << "the file must stay untouched";
}

INSTANTIATE_TEST_SUITE_P(
    Files, BrokenHive,
    ::testing::Values(
        BrokenHiveCase{"NotADatabase",
                       [](const TestHive& h) {
                         WriteBytes(h.File(), "Liebe Grüße, kein Registry-Abbild.\n");
                         return h.Store();
                       }},
        BrokenHiveCase{"ForeignDatabase",
                       [](const TestHive& h) {
                         fs::remove(h.File());
                         sqlite3* db = nullptr;
                         sqlite3_open(h.File().c_str(), &db);
                         sqlite3_exec(db, "CREATE TABLE notes(x)", nullptr, nullptr, nullptr);
                         sqlite3_close(db);
                         return h.Store();
                       }},
        BrokenHiveCase{"DamagedHeader",
                       [](const TestHive& h) {
                         std::string bytes = Bytes(h.File());
                         for (std::size_t i = 16; i < 100; ++i) bytes[i] = '\xFF';
                         WriteBytes(h.File(), bytes);
                         return h.Store();
                       }},
        BrokenHiveCase{"OpenedReadOnly",
                       [](const TestHive& h) { return StoreOn(h.File(), TRegistry::HiveAccess::ReadOnly); }},
        BrokenHiveCase{"FolderCannotBeCreated",
                       [](const TestHive& h) {
                         // A plain file where the hive's folder would have to be.
                         WriteBytes(h.Folder() / "blocker", "x");
                         return StoreOn(h.Folder() / "blocker" / "sub" / "machine-hive.sqlite3");
                       }}),
    [](const auto& info) { return info.param.name; });

TEST(HiveFile, ReadOnlyHiveStillHidesExistingForecasts) {
  // As on a machine where the user may not write the machine's registry:
  // the key cannot be opened with full access, so nothing is found.
  TestHive hive;
  hive.Store().Save(kRecord, kForecast);
  EXPECT_EQ(StoreOn(hive.File(), TRegistry::HiveAccess::ReadOnly).Load(kRecord), u"");
}

TEST(HiveFile, CreatedOnFirstUseWithItsFolder) {
  TestHive hive;
  const fs::path nested = hive.Folder() / "a" / "b" / "machine-hive.sqlite3";
  EXPECT_EQ(StoreOn(nested).Load(kRecord), u"");
  EXPECT_TRUE(fs::exists(nested));
  StoreOn(nested).Save(kRecord, kForecast);
  EXPECT_EQ(StoreOn(nested).Load(kRecord), kForecast);
}

TEST(HiveFile, EmptyFileBecomesAHive) {
  TestHive hive;
  WriteBytes(hive.File(), "");
  hive.Store().Save(kRecord, kForecast);
  EXPECT_EQ(hive.Store().Load(kRecord), kForecast);
}

TEST(HiveFile, ReadableWithPlainSqlThroughTheForecastView) {
  TestHive hive;
  hive.Store().Save(u"JürgenMärz - 2012", kForecast);
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open_v2(hive.File().c_str(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
  sqlite3_stmt* st = nullptr;
  ASSERT_EQ(sqlite3_prepare_v2(db, "SELECT key, name, text, type, bytes FROM forecast", -1, &st, nullptr), SQLITE_OK);
  ASSERT_EQ(sqlite3_step(st), SQLITE_ROW);
  EXPECT_STREQ(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)), "SOFTWARE\\DERIVIDIDE");
  EXPECT_STREQ(reinterpret_cast<const char*>(sqlite3_column_text(st, 1)), "JürgenMärz - 2012");
  EXPECT_STREQ(reinterpret_cast<const char*>(sqlite3_column_text(st, 2)), "012345678876543210");
  EXPECT_EQ(sqlite3_column_int(st, 3), 1);
  EXPECT_EQ(sqlite3_column_int(st, 4), 38);
  sqlite3_finalize(st);
  sqlite3_close(db);
}

TEST(HiveFile, DefaultLocationFollowsTheXdgDataHome) {
  const char* oldXdg = getenv("XDG_DATA_HOME");
  const std::string savedXdg = oldXdg ? oldXdg : "";
  setenv("XDG_DATA_HOME", "/srv/data", 1);
  EXPECT_EQ(TRegistry::DefaultHiveFile(), fs::path("/srv/data/selvora/machine-hive.sqlite3"));
  setenv("XDG_DATA_HOME", "relative/ignored", 1);
  setenv("HOME", getenv("HOME") ? getenv("HOME") : "/root", 1);
  EXPECT_EQ(TRegistry::DefaultHiveFile(), fs::path(getenv("HOME")) / ".local/share/selvora/machine-hive.sqlite3");
  if (oldXdg) {
    setenv("XDG_DATA_HOME", savedXdg.c_str(), 1);
  } else {
    unsetenv("XDG_DATA_HOME");
  }
}

}  // namespace
}  // namespace selvora
