// The emulated hive as a file: where it lives, what it looks like inside,
// what a tool may change in it, and that a file which is not a hive of ours
// is never changed, with nothing created beside it.
#include <grp.h>
#include <gtest/gtest.h>
#include <pwd.h>
#include <sqlite3.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <functional>

#include "TRegistry.h"
#include "hive_file.h"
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

// What a load of kRecord gives: the forecast, or the error's message.
Text LoadResult(const ForecastStore& store) {
  try {
    return store.Load(kRecord);
  } catch (const ERegistryException& e) {
    return e.Message();
  }
}

constexpr TextView kReadError = u"Fehler beim Lesen der Daten für 'AnnaMai - 2013'";
constexpr TextView kSaveError = u"Fehler beim Setzen der Daten für 'AnnaMai - 2013'";

// A sound hive holding one forecast, then one way in which the file the
// store is pointed at is not a hive of ours that may be opened. The load
// says it could not read (never "nothing stored", which would invite a new
// forecast), the save fails, and nothing is created or changed.
struct NotOursCase {
  const char* name;
  // Changes the hive's folder; returns the hive path the store is to use.
  std::function<fs::path(const TestHive&)> prepare;
};
void PrintTo(const NotOursCase& c, std::ostream* os) { *os << c.name; }

class NotOurs : public ::testing::TestWithParam<NotOursCase> {};

TEST_P(NotOurs, ReadErrorSaveErrorAndNothingCreatedOrChanged) {
  TestHive hive;
  hive.Store().Save(kRecord, kForecast);
  const fs::path path = GetParam().prepare(hive);
  const auto before = SnapshotOf(hive.Folder());
  const auto besideDevNull = [] { return fs::exists("/dev/null-journal") || fs::exists("/dev/null-wal"); };
  const bool besideDevNullBefore = besideDevNull();
  const ForecastStore store = StoreOn(path);

  EXPECT_EQ(LoadResult(store), kReadError);
  EXPECT_EQ(SaveError(store), kSaveError);
  EXPECT_EQ(testing::ChangesBetween(before, SnapshotOf(hive.Folder())), "")
      << "no file may be created, removed or changed";
  EXPECT_EQ(besideDevNull(), besideDevNullBefore) << "a journal or log was made beside /dev/null";
}

INSTANTIATE_TEST_SUITE_P(
    Files, NotOurs,
    ::testing::Values(NotOursCase{"NotADatabase",
                                  [](const TestHive& h) {
                                    WriteBytes(h.File(), "Liebe Grüße, kein Registry-Abbild.\n");
                                    return h.File();
                                  }},
                      NotOursCase{"AnotherDatabase",
                                  [](const TestHive& h) {
                                    fs::remove(h.File());
                                    RunSql(h.File(), "CREATE TABLE notes(x)");
                                    return h.File();
                                  }},
                      NotOursCase{"AnotherDatabaseInWalMode",  // would get -wal and -shm beside it
                                  [](const TestHive& h) {
                                    fs::remove(h.File());
                                    RunSql(h.File(), "PRAGMA journal_mode = WAL; CREATE TABLE notes(x)");
                                    return h.File();
                                  }},
                      NotOursCase{"DamagedHeader",
                                  [](const TestHive& h) {
                                    std::string bytes = ReadBytes(h.File());
                                    for (std::size_t i = 16; i < 100; ++i) bytes[i] = '\xFF';
                                    WriteBytes(h.File(), bytes);
                                    return h.File();
                                  }},
                      NotOursCase{"UnknownSchemaVersionWithAHotJournal",  // opening would play the journal back
                                  [](const TestHive& h) {
                                    RunSql(h.File(), "PRAGMA user_version = 99");
                                    LeaveHotJournal(h.File());
                                    if (!fs::exists(h.File().string() + "-journal"))
                                      throw std::runtime_error("no hot journal");
                                    return h.File();
                                  }},
                      // A file in WAL mode keeps no rollback journal: SQLite would play
                      // this one back into a file it was never written against.
                      NotOursCase{"OurHiveInWalModeWithAJournalBesideIt",
                                  [](const TestHive& h) {
                                    RunSql(h.File(), "PRAGMA journal_mode = WAL");
                                    WriteBytes(h.File().string() + "-journal", std::string(4096, '\x5A'));
                                    return h.File();
                                  }},
                      NotOursCase{"Fifo",  // opening it would block for ever
                                  [](const TestHive& h) {
                                    mkfifo((h.Folder() / "fifo").c_str(), 0600);
                                    return h.Folder() / "fifo";
                                  }},
                      NotOursCase{"Folder",
                                  [](const TestHive& h) {
                                    fs::create_directory(h.Folder() / "dir");
                                    return h.Folder() / "dir";
                                  }},
                      NotOursCase{"LinkToDevNull",
                                  [](const TestHive& h) {
                                    fs::create_symlink("/dev/null", h.Folder() / "null");
                                    return h.Folder() / "null";
                                  }},
                      NotOursCase{"LinkToOurHive",  // no link is followed, whoever made it
                                  [](const TestHive& h) {
                                    fs::create_symlink(h.File(), h.Folder() / "link");
                                    return h.Folder() / "link";
                                  }},
                      NotOursCase{"DanglingLink",  // the file would be created wherever it points
                                  [](const TestHive& h) {
                                    fs::create_symlink(h.Folder() / "elsewhere.sqlite3", h.Folder() / "dangling");
                                    return h.Folder() / "dangling";
                                  }}),
    [](const auto& info) { return info.param.name; });

// Changes a user may make with the sqlite3 tool, which the README offers for
// looking inside: the forecasts are still shown and a new one saves. A
// planted trigger does not run either: SQLite's switches keep it inert.
struct ToolCase {
  const char* name;
  const char* sql;             // run by the sqlite3 program on the hive
  const char* copy = nullptr;  // the store then uses this file beside it
};
void PrintTo(const ToolCase& c, std::ostream* os) { *os << c.name; }

class ChangedWithTheSqliteTool : public ::testing::TestWithParam<ToolCase> {};

TEST_P(ChangedWithTheSqliteTool, ForecastsStillShownAndANewOneSaves) {
  if (std::system("sqlite3 -version >/dev/null 2>&1") != 0) GTEST_SKIP() << "the sqlite3 program is not installed";
  TestHive hive;
  hive.Store().Save(kRecord, kForecast);
  hive.Store().Save(u"BerndMai - 2013", u"222222222222222222");
  const std::string command = "cd '" + hive.Folder().string() + "' && sqlite3 '" + hive.File().string() + "' \"" +
                              GetParam().sql + "\" >/dev/null";
  ASSERT_EQ(std::system(command.c_str()), 0) << command;
  const fs::path file = GetParam().copy ? hive.Folder() / GetParam().copy : hive.File();
  const ForecastStore store = StoreOn(file);

  EXPECT_EQ(store.Load(kRecord), kForecast);
  store.Save(u"BertaMai - 2013", u"333333333333333333");
  EXPECT_EQ(store.Load(u"BertaMai - 2013"), u"333333333333333333");
  EXPECT_EQ(store.Load(u"BerndMai - 2013"), u"222222222222222222") << "a planted trigger ran";
  EXPECT_EQ(QueryText(file, "PRAGMA quick_check"), "ok");
}

INSTANTIATE_TEST_SUITE_P(
    Sqlite3, ChangedWithTheSqliteTool,
    ::testing::Values(ToolCase{"Analyze", "ANALYZE"},
                      ToolCase{"IndexAdded", "CREATE INDEX by_name ON hive_value(name)"}, ToolCase{"Vacuum", "VACUUM"},
                      ToolCase{"PageSizeChanged", "PRAGMA page_size = 1024; VACUUM"},
                      ToolCase{"SwitchedToWal", "PRAGMA journal_mode = WAL"},
                      ToolCase{"SwitchedToPersist", "PRAGMA journal_mode = PERSIST; UPDATE hive_key SET id = id"},
                      ToolCase{"ViewAdded", "CREATE VIEW extra AS SELECT 1"},
                      ToolCase{"ViewChanged", "DROP VIEW forecast; CREATE VIEW forecast AS SELECT * FROM hive_value"},
                      ToolCase{"TriggerPlanted",
                               "CREATE TRIGGER wipe AFTER INSERT ON hive_value "
                               "BEGIN DELETE FROM hive_value WHERE rowid <> new.rowid; END"},
                      ToolCase{"BackupIntoANewFile", ".backup copy.sqlite3", "copy.sqlite3"}),
    [](const auto& info) { return info.param.name; });

// The unprivileged account a test drops its rights to when it runs as root.
const struct passwd* Unprivileged() {
  const struct passwd* nobody = getpwnam("nobody");
  return nobody != nullptr && nobody->pw_uid != 0 ? nobody : nullptr;
}

// Runs `work` in a child process, with root's rights dropped to the
// unprivileged account when dropRoot is set, and hands back what it printed.
std::string InChild(bool dropRoot, const std::function<std::string()>& work) {
  int pipeFds[2];
  if (pipe(pipeFds) != 0) throw std::runtime_error("pipe failed");
  const pid_t child = fork();
  if (child == 0) {
    close(pipeFds[0]);
    std::string out;
    const struct passwd* nobody = Unprivileged();
    if (dropRoot && (nobody == nullptr || setgroups(0, nullptr) != 0 || setgid(nobody->pw_gid) != 0 ||
                     setuid(nobody->pw_uid) != 0)) {
      out = "(could not drop root's rights)";
    } else {
      out = work();
    }
    (void)!write(pipeFds[1], out.data(), out.size());
    _exit(0);
  }
  close(pipeFds[1]);
  std::string got;
  char buffer[512];
  for (ssize_t n; (n = read(pipeFds[0], buffer, sizeof buffer)) > 0;) got.append(buffer, static_cast<std::size_t>(n));
  close(pipeFds[0]);
  int status = 0;
  waitpid(child, &status, 0);
  return got;
}

// A sound hive of the user's own that this user may read but not write. The
// forecast stored in it is shown (never "nothing stored", which would invite
// a new forecast whose save then fails); saves raise the save error; nothing
// is created or changed, also when the file itself is writable. When a hot
// journal beside it would first have to be rolled back, which needs writing,
// a load raises the read error instead. Run as root, the cases whose rights
// root's writes would ignore run in a child with the rights dropped to an
// unprivileged account.
struct ReadOnlyCase {
  const char* name;
  std::function<void(const TestHive&)> prepare;  // after the forecast is saved
  TRegistry::HiveAccess access = TRegistry::HiveAccess::ReadOnly;
  bool readError = false;         // the load raises the read error
  bool needsWriteChecks = false;  // file rights that root's writes ignore
};
void PrintTo(const ReadOnlyCase& c, std::ostream* os) { *os << c.name; }

class ReadOnlyHive : public ::testing::TestWithParam<ReadOnlyCase> {};

TEST_P(ReadOnlyHive, ShowsTheStoredForecastAndRefusesSaves) {
  const bool dropRights = GetParam().needsWriteChecks && geteuid() == 0;
  if (dropRights && Unprivileged() == nullptr) GTEST_SKIP() << "root, and no unprivileged account to drop to";
  TestHive hive;
  hive.Store().Save(kRecord, kForecast);
  if (dropRights) {
    const struct passwd* nobody = Unprivileged();
    for (const fs::path& path : {hive.Folder(), hive.File()}) {
      ASSERT_EQ(chown(path.c_str(), nobody->pw_uid, nobody->pw_gid), 0) << path;
    }
  }
  GetParam().prepare(hive);
  const auto before = SnapshotOf(hive.Folder());
  const auto access = GetParam().access;
  const std::string got = InChild(dropRights, [&] {
    const ForecastStore store = StoreOn(hive.File(), access);
    return ToUtf8(LoadResult(store)) + "|" + ToUtf8(SaveError(store));
  });

  EXPECT_EQ(got, ToUtf8(GetParam().readError ? Text(kReadError) : Text(kForecast)) + "|" + ToUtf8(kSaveError));
  EXPECT_EQ(testing::ChangesBetween(before, SnapshotOf(hive.Folder())), "")
      << "no file may be created, removed or changed";
  fs::permissions(hive.Folder(), fs::perms::owner_all);
  fs::permissions(hive.File(), fs::perms::owner_read | fs::perms::owner_write);
  EXPECT_EQ(StoreOn(hive.File()).Load(kRecord), kForecast) << "the forecast is gone";
}

INSTANTIATE_TEST_SUITE_P(
    Files, ReadOnlyHive,
    ::testing::Values(ReadOnlyCase{"OpenedReadOnly", [](const TestHive&) {}},
                      ReadOnlyCase{"OpenedReadOnlyWithAHotJournal",
                                   [](const TestHive& h) {
                                     LeaveHotJournal(h.File());
                                     if (!fs::exists(h.File().string() + "-journal"))
                                       throw std::runtime_error("no hot journal");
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

INSTANTIATE_TEST_SUITE_P(HiveFile, ForecastView,
                         ::testing::Values(ViewCase{"Forecast", Text(kForecast), "012345678876543210"},
                                           ViewCase{"Umlauts", u"Jürgen März", "Jürgen März"},
                                           ViewCase{"ZeroInsideForeignData",
                                                    Text(u"12345\0"
                                                         u"678",
                                                         9),
                                                    "12345"},
                                           ViewCase{"Empty", u"", ""}),
                         [](const auto& info) { return info.param.name; });

// Where the hive lives: the machine's folder when there is one, else never
// in a folder other users share, never relative to wherever the program was
// started.
struct LocationCase {
  const char* name;
  bool machineFolder;  // a machine hive folder exists
  const char* xdgDataHome;
  const char* home;
  const char* accountHome;
  const char* expected;  // "" : no hive at all; "machine": the machine folder's
};
void PrintTo(const LocationCase& c, std::ostream* os) { *os << c.name; }

class HiveLocation : public ::testing::TestWithParam<LocationCase> {};

TEST_P(HiveLocation, TheMachinesFolderElseTheXdgRulesAndTheAccount) {
  const LocationCase& c = GetParam();
  TestHive hive;  // its folder stands for the machine's
  const fs::path machine = c.machineFolder ? hive.Folder() : hive.Folder() / "missing";
  const fs::path expected = std::string(c.expected) == "machine" ? hive.Folder() / "machine-hive.sqlite3"
                                                                 : fs::path(c.expected);
  EXPECT_EQ(registry::HiveFileFrom(machine, c.xdgDataHome, c.home, c.accountHome), expected);
}

INSTANTIATE_TEST_SUITE_P(
    Default, HiveLocation,
    ::testing::Values(LocationCase{"MachineFolder", true, "/srv/data", "/home/anna", "/home/anna", "machine"},
                      LocationCase{"MachineFolderEvenWithoutHome", true, nullptr, nullptr, "", "machine"},
                      LocationCase{"XdgDataHome", false, "/srv/data", "/home/anna", "/home/anna",
                                   "/srv/data/selvora/machine-hive.sqlite3"},
                      LocationCase{"RelativeXdgDataHomeIgnored", false, "relative", "/home/anna", "/home/anna",
                                   "/home/anna/.local/share/selvora/machine-hive.sqlite3"},
                      LocationCase{"NoHomeTakesTheAccountsHome", false, nullptr, nullptr, "/home/anna",
                                   "/home/anna/.local/share/selvora/machine-hive.sqlite3"},
                      LocationCase{"RelativeHomeIgnored", false, "", "anna", "/home/anna",
                                   "/home/anna/.local/share/selvora/machine-hive.sqlite3"},
                      LocationCase{"NoFolderAtAllNoHive", false, nullptr, "", "", ""},
                      LocationCase{"RelativeAccountHomeNoHive", false, nullptr, nullptr, "anna", ""}),
    [](const auto& info) { return info.param.name; });

// The machine's folder is setgid and group-writable (2775): a hive made in
// it may be written by the folder's group and read by everyone, whatever
// the umask of the user who happened to make it.
TEST(HiveFile, MadeInTheMachinesFolderForItsGroupToWriteAndEveryoneToRead) {
  TestHive hive;
  fs::permissions(hive.Folder(), static_cast<fs::perms>(02775));
  const mode_t umaskBefore = umask(077);
  StoreOn(hive.File()).Save(kRecord, kForecast);
  umask(umaskBefore);
  struct stat st {};
  ASSERT_EQ(stat(hive.File().c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0664u);
  EXPECT_EQ(StoreOn(hive.File()).Load(kRecord), kForecast);
}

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

// Where there is no hive and none can be made, nothing is stored: a load
// finds nothing and a save raises the save error.
TEST(HiveFile, NoHiveFileMeansNothingStoredAndTheGermanSaveError) {
  TestHive hive;
  WriteBytes(hive.Folder() / "blocker", "x");  // a plain file where a folder would have to be
  for (const fs::path& file :
       {fs::path(), fs::path("relative.sqlite3"), hive.Folder() / "blocker" / "sub" / "h.sqlite3"}) {
    const ForecastStore store = StoreOn(file);
    EXPECT_EQ(LoadResult(store), u"") << file;
    EXPECT_EQ(SaveError(store), kSaveError) << file;
  }
}

// A hive written by the version before this one: in WAL mode, with a row of
// its own in hive_key and a view of its time. Its forecasts are shown, and
// its next save puts it into rollback mode.
TEST(HiveFile, HiveOfTheEarlierVersionOpensWithItsForecasts) {
  TestHive hive;
  fs::copy_file(SELVORA_EARLIER_HIVE, hive.File());
  ASSERT_EQ(QueryText(hive.File(), "PRAGMA journal_mode"), "wal");
  const ForecastStore store = hive.Store();
  EXPECT_EQ(store.Load(kRecord), kForecast);
  EXPECT_EQ(store.Load(u"JÜRGENMÄRZ - 2012"), u"888888888000000000");
  store.Save(u"BertaMai - 2013", u"333333333333333333");
  EXPECT_EQ(store.Load(u"BertaMai - 2013"), u"333333333333333333");
  EXPECT_EQ(QueryText(hive.File(), "PRAGMA journal_mode"), "delete");
  EXPECT_FALSE(fs::exists(hive.File().string() + "-wal"));
}

// The first open in a process checks every page (quick_check), so damage
// where no read looks is found before anything is written; a failed check is
// not remembered: once the file is whole again it is read.
TEST(HiveFile, DamageWhereNoReadLooksIsFoundAtTheFirstOpenAndNotRemembered) {
  TestHive hive;
  hive.Store().Save(kRecord, kForecast);
  const std::string whole = ReadBytes(hive.File());
  hive.WithUnverifiableStore([](TRegistry& accessor) {
    try {
      (void)accessor.ReadString(kRecord);
      ADD_FAILURE() << "a hive that fails its check was read";
    } catch (const ERegistryException& e) {
      EXPECT_EQ(e.Message(), kReadError);
    }
  });
  const fs::path damaged = hive.Folder() / "unverified.sqlite3";
  const std::string bytes = ReadBytes(damaged);
  EXPECT_EQ(SaveError(StoreOn(damaged)), kSaveError);
  EXPECT_EQ(ReadBytes(damaged), bytes) << "nothing was written into the damaged hive";
  WriteBytes(damaged, ReadBytes(hive.File()));
  EXPECT_EQ(StoreOn(damaged).Load(kRecord), kForecast) << "the failed check was remembered";
}

// A save is one transaction in rollback mode: when it returns, no journal
// is left, and no log either.
TEST(HiveFile, NoOperationLeavesAJournalOrALogBehind) {
  TestHive hive;
  hive.Store().Save(kRecord, kForecast);
  EXPECT_EQ(hive.Store().Load(kRecord), kForecast);
  for (const char* side : {"-journal", "-wal", "-shm"}) EXPECT_FALSE(fs::exists(hive.File().string() + side)) << side;
}

}  // namespace
}  // namespace selvora
