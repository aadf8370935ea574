// The emulated hive as a file: where it lives, what it looks like inside, and
// that a file which is not a sound hive of the user's own is never changed,
// with nothing created beside it.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>

#include "TRegistry.h"
#include "hive_path.h"
#include "support/files.h"
#include "support/sqlite_file.h"
#include "support/test_hive.h"

namespace selvora {
namespace {

using testing::QueryText;
using testing::ReadBytes;
using testing::RunSql;
using testing::SnapshotOf;
using testing::StoreOn;
using testing::TestHive;
using testing::WriteBytes;
namespace fs = std::filesystem;

constexpr TextView kRecord = u"AnnaMai - 2013";
constexpr TextView kForecast = u"012345678876543210";
constexpr uid_t kOtherUser = 65534;  // nobody

// Leaves a hot rollback journal beside the file, as a program killed in the
// middle of a transaction does: the database already holds half-written
// pages and the journal the old ones.
void LeaveHotJournal(const fs::path& file) {
  const pid_t child = fork();
  if (child == 0) {
    sqlite3* db = nullptr;
    sqlite3_open(file.c_str(), &db);
    sqlite3_exec(db,
                 "PRAGMA journal_mode = DELETE; PRAGMA cache_size = 1; BEGIN;"
                 "CREATE TABLE filler(x); WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 50) "
                 "INSERT INTO filler SELECT zeroblob(3000) FROM n;",
                 nullptr, nullptr, nullptr);
    _exit(0);  // no commit, no rollback, no clean-up
  }
  int status = 0;
  waitpid(child, &status, 0);
}

// The message a save of another forecast under kRecord raises, or a note
// that it went through.
Text SaveError(const ForecastStore& store) {
  try {
    store.Save(kRecord, u"111111111111111111");
  } catch (const ERegistryException& e) {
    return e.Message();
  }
  return u"(saved)";
}

// A sound hive holding one forecast, then one way in which the file the
// store is pointed at is not a sound hive of the user's own.
struct NotOursCase {
  const char* name;
  // Changes the hive's folder; returns the hive path the store is to use.
  std::function<fs::path(const TestHive&)> prepare;
  bool needsRoot = false;  // plants files of another user
  TRegistry::HiveAccess access = TRegistry::HiveAccess::ReadWrite;
};
void PrintTo(const NotOursCase& c, std::ostream* os) { *os << c.name; }

class NotOurs : public ::testing::TestWithParam<NotOursCase> {};

TEST_P(NotOurs, LoadsNothingRefusesSavesAndCreatesOrChangesNothing) {
  if (GetParam().needsRoot && geteuid() != 0) GTEST_SKIP() << "needs root to plant another user's files";
  TestHive hive;
  hive.Store().Save(kRecord, kForecast);
  const fs::path path = GetParam().prepare(hive);
  const auto before = SnapshotOf(hive.Folder());
  const auto besideDevNull = [] { return fs::exists("/dev/null-journal") || fs::exists("/dev/null-wal"); };
  const bool besideDevNullBefore = besideDevNull();
  const ForecastStore store = StoreOn(path, GetParam().access);

  EXPECT_EQ(store.Load(kRecord), u"");
  EXPECT_EQ(SaveError(store), u"Fehler beim Setzen der Daten für 'AnnaMai - 2013'");
  EXPECT_EQ(testing::ChangesBetween(before, SnapshotOf(hive.Folder())), "") << "no file may be created, removed or changed";
  EXPECT_EQ(besideDevNull(), besideDevNullBefore) << "a journal or log was made beside /dev/null";
}

fs::path Planted(const TestHive& h, const char* sql) {
  RunSql(h.File(), sql);
  h.Settle();
  return h.File();
}

fs::path OwnedByAnother(const fs::path& path) {
  if (lchown(path.c_str(), kOtherUser, kOtherUser) != 0) throw std::runtime_error("lchown failed");
  return path;
}

INSTANTIATE_TEST_SUITE_P(
    Files, NotOurs,
    ::testing::Values(
        NotOursCase{"NotADatabase",
                    [](const TestHive& h) {
                      WriteBytes(h.File(), "Liebe Grüße, kein Registry-Abbild.\n");
                      return h.File();
                    }},
        NotOursCase{"AnotherDatabase",
                    [](const TestHive& h) {
                      for (const char* s : {"", "-wal", "-shm"}) fs::remove(h.File().string() + s);
                      RunSql(h.File(), "CREATE TABLE notes(x)");
                      return h.File();
                    }},
        NotOursCase{"AnotherDatabaseInWalMode",  // would get -wal and -shm beside it
                    [](const TestHive& h) {
                      for (const char* s : {"", "-wal", "-shm"}) fs::remove(h.File().string() + s);
                      RunSql(h.File(), "PRAGMA journal_mode = WAL; CREATE TABLE notes(x)");
                      return h.File();
                    }},
        NotOursCase{"DamagedHeader",
                    [](const TestHive& h) {
                      h.Settle();
                      std::string bytes = ReadBytes(h.File());
                      for (std::size_t i = 16; i < 100; ++i) bytes[i] = '\xFF';
                      WriteBytes(h.File(), bytes);
                      return h.File();
                    }},
        NotOursCase{"UnknownSchemaVersionWithAHotJournal",  // opening would play the journal back
                    [](const TestHive& h) {
                      RunSql(h.File(), "PRAGMA journal_mode = DELETE; PRAGMA user_version = 99");
                      LeaveHotJournal(h.File());
                      if (!fs::exists(h.File().string() + "-journal")) throw std::runtime_error("no hot journal");
                      return h.File();
                    }},
        NotOursCase{"OurHiveWithAJournalBesideIt",
                    [](const TestHive& h) {
                      h.Settle();
                      WriteBytes(h.File().string() + "-journal", std::string(4096, '\x5A'));
                      return h.File();
                    }},
        NotOursCase{"TriggerPlanted",  // would wipe every other forecast at the next save
                    [](const TestHive& h) {
                      return Planted(h,
                                     "CREATE TRIGGER wipe AFTER INSERT ON hive_value "
                                     "BEGIN DELETE FROM hive_value WHERE rowid <> new.rowid; END");
                    }},
        NotOursCase{"ViewAdded", [](const TestHive& h) { return Planted(h, "CREATE VIEW extra AS SELECT 1"); }},
        NotOursCase{"IndexAdded",
                    [](const TestHive& h) { return Planted(h, "CREATE INDEX by_name ON hive_value(name)"); }},
        NotOursCase{"ViewChanged",
                    [](const TestHive& h) {
                      return Planted(h, "DROP VIEW forecast; CREATE VIEW forecast AS SELECT * FROM hive_value");
                    }},
        NotOursCase{"FolderCannotBeCreated",
                    [](const TestHive& h) {
                      WriteBytes(h.Folder() / "blocker", "x");  // a plain file where a folder would have to be
                      return h.Folder() / "blocker" / "sub" / "machine-hive.sqlite3";
                    }},
        NotOursCase{"FolderWritableByEveryone",
                    [](const TestHive& h) {
                      fs::create_directory(h.Folder() / "open");
                      fs::permissions(h.Folder() / "open", fs::perms::all);
                      return h.Folder() / "open" / "machine-hive.sqlite3";
                    }},
        NotOursCase{"Fifo",  // opening it would block for ever
                    [](const TestHive& h) {
                      mkfifo((h.Folder() / "fifo").c_str(), 0600);
                      return h.Folder() / "fifo";
                    }},
        NotOursCase{"Folder", [](const TestHive& h) {
                      fs::create_directory(h.Folder() / "dir");
                      return h.Folder() / "dir";
                    }},
        NotOursCase{"LinkToDevNull",
                    [](const TestHive& h) {
                      fs::create_symlink("/dev/null", h.Folder() / "null");
                      return h.Folder() / "null";
                    }},
        NotOursCase{"DanglingLink",  // the file would be created wherever it points
                    [](const TestHive& h) {
                      fs::create_symlink(h.Folder() / "elsewhere.sqlite3", h.Folder() / "dangling");
                      return h.Folder() / "dangling";
                    }},
        NotOursCase{"FileOfAnotherUser", [](const TestHive& h) { return OwnedByAnother(h.File()); }, true},
        NotOursCase{"LinkOfAnotherUserToOurHive",
                    [](const TestHive& h) {
                      fs::create_symlink(h.File(), h.Folder() / "planted");
                      return OwnedByAnother(h.Folder() / "planted");
                    },
                    true},
        NotOursCase{"LinkToAnotherUsersHive",
                    [](const TestHive& h) {
                      OwnedByAnother(h.File());
                      fs::create_symlink(h.File(), h.Folder() / "theirs");
                      return h.Folder() / "theirs";
                    },
                    true},
        NotOursCase{"FolderOfAnotherUser",
                    [](const TestHive& h) {
                      fs::create_directory(h.Folder() / "theirs");
                      OwnedByAnother(h.Folder() / "theirs");
                      return h.Folder() / "theirs" / "machine-hive.sqlite3";
                    },
                    true}),
    [](const auto& info) { return info.param.name; });

// A sound hive of the user's own that this user may read but not write. The
// forecast stored in it is shown (never "nothing stored", which would invite
// a new forecast whose save then fails); saves raise the save error; nothing
// is created or changed, also when the file itself is writable. When a log
// or a hot journal beside it would first have to be folded or rolled back,
// which needs writing, a load raises the read error instead.
struct ReadOnlyCase {
  const char* name;
  std::function<void(const TestHive&)> prepare;  // after the forecast is saved
  TRegistry::HiveAccess access = TRegistry::HiveAccess::ReadOnly;
  bool readError = false;          // the load raises the read error
  bool needsWriteChecks = false;   // file rights that root's writes ignore
};
void PrintTo(const ReadOnlyCase& c, std::ostream* os) { *os << c.name; }

class ReadOnlyHive : public ::testing::TestWithParam<ReadOnlyCase> {};

TEST_P(ReadOnlyHive, ShowsTheStoredForecastAndRefusesSaves) {
  if (GetParam().needsWriteChecks && geteuid() == 0) GTEST_SKIP() << "root may write whatever the rights say";
  TestHive hive;
  hive.Store().Save(kRecord, kForecast);
  hive.Settle();
  GetParam().prepare(hive);
  const auto before = SnapshotOf(hive.Folder());
  const ForecastStore store = StoreOn(hive.File(), GetParam().access);

  if (GetParam().readError) {
    try {
      const Text found = store.Load(kRecord);
      ADD_FAILURE() << "the load must raise the read error, found '" << ToUtf8(found) << "'";
    } catch (const ERegistryException& e) {
      EXPECT_EQ(e.Message(), u"Fehler beim Lesen der Daten für 'AnnaMai - 2013'");
    }
  } else {
    EXPECT_EQ(store.Load(kRecord), kForecast);
  }
  EXPECT_EQ(SaveError(store), u"Fehler beim Setzen der Daten für 'AnnaMai - 2013'");
  EXPECT_EQ(testing::ChangesBetween(before, SnapshotOf(hive.Folder())), "") << "no file may be created, removed or changed";
  fs::permissions(hive.Folder(), fs::perms::owner_all);
  fs::permissions(hive.File(), fs::perms::owner_read | fs::perms::owner_write);
  EXPECT_EQ(StoreOn(hive.File()).Load(kRecord), kForecast) << "the forecast is gone";
}

INSTANTIATE_TEST_SUITE_P(
    Files, ReadOnlyHive,
    ::testing::Values(
        ReadOnlyCase{"OpenedReadOnly", [](const TestHive&) {}},
        ReadOnlyCase{"OpenedReadOnlyWithAnUnfoldedLog",
                     [](const TestHive& h) {
                       const testing::SqliteFile db(h.File(), SQLITE_OPEN_READWRITE);
                       sqlite3_db_config(db.get(), SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
                       db.Exec("INSERT INTO hive_value(key, fold, name, type, data) SELECT id, x'5A00', x'5A00', 1, "
                               "x'3100' FROM hive_key WHERE root = 'HKEY_LOCAL_MACHINE'");
                       if (fs::file_size(h.File().string() + "-wal") == 0) throw std::runtime_error("no log");
                     },
                     TRegistry::HiveAccess::ReadOnly, true},
        ReadOnlyCase{"OpenedReadOnlyWithAHotJournal",
                     [](const TestHive& h) {
                       RunSql(h.File(), "PRAGMA journal_mode = DELETE");
                       LeaveHotJournal(h.File());
                       if (!fs::exists(h.File().string() + "-journal")) throw std::runtime_error("no hot journal");
                     },
                     TRegistry::HiveAccess::ReadOnly, true},
        ReadOnlyCase{"FileWithoutWriteRights",
                     [](const TestHive& h) { fs::permissions(h.File(), fs::perms::owner_read); },
                     TRegistry::HiveAccess::ReadWrite, false, true},
        ReadOnlyCase{"FolderWithoutWriteRights",
                     [](const TestHive& h) {
                       fs::permissions(h.Folder(), fs::perms::owner_read | fs::perms::owner_exec);
                     },
                     TRegistry::HiveAccess::ReadWrite, false, true}),
    [](const auto& info) { return info.param.name; });

TEST(HiveFile, CreatedOnFirstUseWithPrivateFoldersAndFile) {
  TestHive hive;
  const fs::path nested = hive.Folder() / "a" / "b" / "machine-hive.sqlite3";
  EXPECT_EQ(StoreOn(nested).Load(kRecord), u"");
  ASSERT_TRUE(fs::is_regular_file(nested));
  StoreOn(nested).Save(kRecord, kForecast);
  EXPECT_EQ(StoreOn(nested).Load(kRecord), kForecast);
  for (const fs::path& folder : {hive.Folder() / "a", hive.Folder() / "a" / "b"}) {
    EXPECT_EQ(fs::status(folder).permissions(), fs::perms::owner_all) << folder;
  }
  EXPECT_EQ(fs::status(nested).permissions(), fs::perms::owner_read | fs::perms::owner_write);
}

TEST(HiveFile, EmptyFileBecomesAHive) {
  TestHive hive;
  WriteBytes(hive.File(), "");
  hive.Store().Save(kRecord, kForecast);
  EXPECT_EQ(hive.Store().Load(kRecord), kForecast);
}

// Hives written by earlier versions carry no identity row yet; they stay
// readable and gain one with their next save.
TEST(HiveFile, HiveOfAnEarlierVersionIsReadAndGainsItsIdentity) {
  TestHive hive;
  hive.Store().Save(kRecord, kForecast);
  RunSql(hive.File(), "DELETE FROM hive_key WHERE root = 'SELVORA HIVE'");
  hive.Settle();
  EXPECT_EQ(hive.Store().Load(kRecord), kForecast);
  hive.Store().Save(u"BertaMai - 2013", kForecast);
  EXPECT_EQ(QueryText(hive.File(), "SELECT count(*) FROM hive_key WHERE root = 'SELVORA HIVE'"), "1");
  EXPECT_EQ(hive.Store().Load(u"BertaMai - 2013"), kForecast);
}

TEST(HiveFile, OurOwnLinkToOurHiveIsFollowed) {
  TestHive hive;
  hive.Store().Save(kRecord, kForecast);
  fs::create_directory(hive.Folder() / "elsewhere");
  fs::create_symlink(hive.File(), hive.Folder() / "elsewhere" / "machine-hive.sqlite3");
  EXPECT_EQ(StoreOn(hive.Folder() / "elsewhere" / "machine-hive.sqlite3").Load(kRecord), kForecast);
}

// Every operation folds the write-ahead log into the database before it
// ends: a closed hive has no log that a crash, a copy or a damaged disk
// block could separate from it.
TEST(HiveFile, NoOperationLeavesALogBehind) {
  TestHive hive;
  const fs::path log = hive.File().string() + "-wal";
  hive.Store().Save(kRecord, kForecast);
  EXPECT_EQ(fs::file_size(log), 0u) << "after a save";
  {
    testing::SqliteFile other(hive.File(), SQLITE_OPEN_READWRITE);
    sqlite3_db_config(other.get(), SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    other.Exec("PRAGMA wal_autocheckpoint = 0; UPDATE hive_value SET data = x'31003200'");
  }
  ASSERT_GT(fs::file_size(log), 0u) << "another program left its writes in the log";
  EXPECT_EQ(hive.Store().Load(kRecord), u"12");
  EXPECT_EQ(fs::file_size(log), 0u) << "after a load";
}

TEST(HiveFile, ReadableWithPlainSqlThroughTheForecastView) {
  TestHive hive;
  hive.Store().Save(u"JürgenMärz - 2012", kForecast);
  const testing::SqliteFile db(hive.File(), SQLITE_OPEN_READONLY);
  testing::SqliteStatement st(db, "SELECT key, name, text, type, bytes FROM forecast");
  ASSERT_TRUE(st.Row());
  EXPECT_STREQ(reinterpret_cast<const char*>(sqlite3_column_text(st.get(), 0)), "SOFTWARE\\DERIVIDIDE");
  EXPECT_STREQ(reinterpret_cast<const char*>(sqlite3_column_text(st.get(), 1)), "JürgenMärz - 2012");
  EXPECT_STREQ(reinterpret_cast<const char*>(sqlite3_column_text(st.get(), 2)), "012345678876543210");
  EXPECT_EQ(sqlite3_column_int(st.get(), 3), 1);
  EXPECT_EQ(sqlite3_column_int(st.get(), 4), 38) << "the stored value keeps its terminating zero";
}

// The view gives each text as the window shows it: without the terminating
// zero the value stores, and up to the first zero of odd foreign data, so a
// plain comparison with the digits finds the record.
struct ViewCase {
  const char* name;
  Text stored;        // written as REG_SZ
  const char* shown;  // the view's text
};
void PrintTo(const ViewCase& c, std::ostream* os) { *os << c.name; }

class ForecastView : public ::testing::TestWithParam<ViewCase> {};

TEST_P(ForecastView, GivesTheTextAsTheWindowShowsIt) {
  const ViewCase& c = GetParam();
  TestHive hive;
  hive.OpenProgramKey()->WriteString(kRecord, c.stored);
  ASSERT_EQ(hive.Store().Load(kRecord), Text(c.stored.substr(0, c.stored.find(u'\0'))));
  const testing::SqliteFile db(hive.File(), SQLITE_OPEN_READONLY);
  EXPECT_EQ(db.Int("SELECT count(*) FROM forecast WHERE text = '" + std::string(c.shown) + "'"), 1);
  EXPECT_EQ(db.Text("SELECT text FROM forecast"), c.shown);
  // length() counts the characters before the first zero, the blob every byte.
  EXPECT_EQ(db.Int("SELECT length(CAST(text AS BLOB)) - 2 * length(text) FROM forecast"), 0)
      << "no zero character after the text";
}

INSTANTIATE_TEST_SUITE_P(
    HiveFile, ForecastView,
    ::testing::Values(ViewCase{"Forecast", Text(kForecast), "012345678876543210"},
                      ViewCase{"Umlauts", u"Jürgen März", "Jürgen März"},
                      ViewCase{"ZeroInsideForeignData", Text(u"12345\0" u"678", 9), "12345"},
                      ViewCase{"Empty", u"", ""}),
    [](const auto& info) { return info.param.name; });

// A hive made by an earlier version carries the view that kept the zero. It
// is a hive of ours like any other: loads find its forecasts, and its next
// write puts the current view in place in the same transaction.
TEST(HiveFile, HiveWithTheEarlierViewIsReadAndGetsTheCurrentViewAtItsNextWrite) {
  TestHive hive;
  hive.Store().Save(kRecord, kForecast);
  {
    const testing::SqliteFile db(hive.File(), SQLITE_OPEN_READWRITE);
    db.Exec("DROP VIEW forecast");
    db.Exec(R"sql(CREATE VIEW forecast AS
  SELECT CAST(k.path AS TEXT) AS key, CAST(v.name AS TEXT) AS name,
         CASE WHEN v.type IN (1, 2) THEN rtrim(CAST(v.data AS TEXT), char(0)) END AS text,
         v.type AS type, length(v.data) AS bytes
  FROM hive_value v JOIN hive_key k ON k.id = v.key)sql");
    ASSERT_EQ(db.Int("SELECT count(*) FROM forecast WHERE text = '012345678876543210'"), 0) << "the earlier view";
    db.Exec("PRAGMA wal_checkpoint(TRUNCATE)");
  }
  EXPECT_EQ(hive.Store().Load(kRecord), kForecast);
  hive.Store().Save(u"BerndMai - 2013", u"111111111111111111");
  EXPECT_EQ(hive.Store().Load(kRecord), kForecast);
  const testing::SqliteFile db(hive.File(), SQLITE_OPEN_READONLY);
  EXPECT_EQ(db.Int("SELECT count(*) FROM forecast WHERE text IN ('012345678876543210', '111111111111111111')"), 2);
  EXPECT_EQ(db.Text("PRAGMA quick_check"), "ok");
}

// Where the hive lives: never in a folder other users share, never relative
// to wherever the program was started.
struct LocationCase {
  const char* name;
  const char* xdgDataHome;
  const char* home;
  const char* accountHome;
  const char* expected;  // "" : no hive at all
};
void PrintTo(const LocationCase& c, std::ostream* os) { *os << c.name; }

class HiveLocation : public ::testing::TestWithParam<LocationCase> {};

TEST_P(HiveLocation, FollowsTheXdgRulesAndTheAccount) {
  const LocationCase& c = GetParam();
  EXPECT_EQ(registry::HiveFileFrom(c.xdgDataHome, c.home, c.accountHome), fs::path(c.expected));
}

INSTANTIATE_TEST_SUITE_P(
    Default, HiveLocation,
    ::testing::Values(
        LocationCase{"XdgDataHome", "/srv/data", "/home/anna", "/home/anna",
                     "/srv/data/selvora/machine-hive.sqlite3"},
        LocationCase{"RelativeXdgDataHomeIgnored", "relative", "/home/anna", "/home/anna",
                     "/home/anna/.local/share/selvora/machine-hive.sqlite3"},
        LocationCase{"NoHomeTakesTheAccountsHome", nullptr, nullptr, "/home/anna",
                     "/home/anna/.local/share/selvora/machine-hive.sqlite3"},
        LocationCase{"RelativeHomeIgnored", "", "anna", "/home/anna",
                     "/home/anna/.local/share/selvora/machine-hive.sqlite3"},
        LocationCase{"NoFolderAtAllNoHive", nullptr, "", "", ""},
        LocationCase{"RelativeAccountHomeNoHive", nullptr, nullptr, "anna", ""}),
    [](const auto& info) { return info.param.name; });

// Sets or unsets environment variables for one test and puts them back.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const char* value) : name_(name) {
    if (const char* old = getenv(name)) old_ = old;
    value ? setenv(name, value, 1) : unsetenv(name);
  }
  ~ScopedEnv() { old_.empty() ? unsetenv(name_) : setenv(name_, old_.c_str(), 1); }

 private:
  const char* name_;
  std::string old_;
};

TEST(HiveFile, WithoutHomeTheAccountsHomeFromThePasswordDatabase) {
  const ScopedEnv xdg("XDG_DATA_HOME", nullptr), home("HOME", nullptr), tmp("TMPDIR", "/nonexistent/folder");
  const std::string account = registry::AccountHome();
  ASSERT_FALSE(account.empty());
  EXPECT_EQ(TRegistry::DefaultHiveFile(), fs::path(account) / ".local/share/selvora/machine-hive.sqlite3");
}

TEST(HiveFile, NoHiveFileMeansNothingStoredAndTheGermanSaveError) {
  const ForecastStore store = StoreOn(fs::path());
  EXPECT_EQ(store.Load(kRecord), u"");
  try {
    store.Save(kRecord, kForecast);
    FAIL() << "save must raise";
  } catch (const ERegistryException& e) {
    EXPECT_EQ(e.Message(), u"Fehler beim Setzen der Daten für 'AnnaMai - 2013'");
  }
}

}  // namespace
}  // namespace selvora
