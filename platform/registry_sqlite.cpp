// The emulated machine hive: HKEY_LOCAL_MACHINE (and HKEY_CURRENT_USER) kept
// in one SQLite file. Schema (docs/hive.md shows how to look inside):
//
//   hive_key(id, root, path, fold)            one row per key
//   hive_value(key, fold, name, type, data)   one row per value
//
// Names are stored as UTF-16LE blobs (the database's text encoding is
// UTF-16le too, so CAST(name AS TEXT) reads them), because a name may hold a
// lone surrogate that no UTF-8 text can carry. `fold` is the name with the
// registry's case folding and is what lookups compare; `name` keeps the
// spelling of the first write, as the registry does.
//
// A file that is not a sound hive is never changed, and nothing is created
// beside it: before SQLite may open the file for writing, the path is checked
// (hive_path.h), the file alone is read through a connection that can
// neither write nor create anything, its write-ahead log is checked
// (hive_log.h), and it must carry exactly the schema this file creates.
// Every write is one transaction in WAL mode, so a crash leaves either the
// old or the new data; it also renews the hive's stamp, so a log copied over
// from another hive is recognised. The log is folded back into the database
// when the operation ends, so a closed hive has no log that could be damaged.
//
// No operation waits long: two copies of the program take turns through a
// busy handler with a deadline, and SQLite's own waits end at the same
// deadline (BoundedVfs). A read that runs past it fails loudly
// (ReadDataFailed), a write with the save error; neither freezes the window.
//
// A hive this user may read but not write (the file or its folder without
// write rights, a read-only file system, an accessor opened ReadOnly) is read
// from the database file alone, through the connection that can neither
// write nor create anything, and every save fails: a forecast stored there is
// still shown, as the registry shows a key to a user who may only read it.
//
// A hive that another tool switched to a rollback journal is read in that
// mode and switched back to WAL before it is written. A hot rollback journal
// left beside it by a killed writer is rolled back by SQLite itself, as its
// atomic commit intends, once the journal has shown that it was written
// against our hive (JudgeJournal); any other journal is never touched.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "TRegistry.h"
#include "hive_log.h"
#include "hive_path.h"
#include "registry_common.h"
#include "registry_fold.h"
#include "sqlite_library.h"

using selvora::ERegistryException;
using selvora::RegistryRoot;
using selvora::Text;
using selvora::TextView;
namespace reg = selvora::registry;
using reg::Sqlite;
using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

namespace {

constexpr int kApplicationId = 0x53454C56;  // "SELV"
constexpr int kSchemaVersion = 1;

// How long one step may wait for another copy of the program. A month pick
// opens and reads; a user tolerates a short pause there, not seconds. A
// save gets a little more, the fold at the end less (it is only tidying up:
// when it cannot be done now, a later operation does it).
constexpr milliseconds kOpenAndReadBudget{400};
constexpr milliseconds kWriteBudget{1000};
constexpr milliseconds kFoldBudget{200};

const char* const kSchema = R"sql(
CREATE TABLE hive_key(
  id    INTEGER PRIMARY KEY,
  root  TEXT NOT NULL,
  path  BLOB NOT NULL,
  fold  BLOB NOT NULL,
  UNIQUE(root, fold));
CREATE TABLE hive_value(
  key   INTEGER NOT NULL REFERENCES hive_key(id),
  fold  BLOB NOT NULL,
  name  BLOB NOT NULL,
  type  INTEGER NOT NULL,
  data  BLOB NOT NULL,
  PRIMARY KEY(key, fold));
CREATE VIEW forecast AS
  SELECT CAST(k.path AS TEXT) AS key, CAST(v.name AS TEXT) AS name,
         CASE WHEN v.type IN (1, 2) THEN rtrim(CAST(v.data AS TEXT), char(0)) END AS text,
         v.type AS type, length(v.data) AS bytes
  FROM hive_value v JOIN hive_key k ON k.id = v.key;
)sql";

// A row of hive_key that no registry path can reach: the hive's identity
// (path, drawn once when the hive is made or first written) and a stamp
// (fold) drawn anew by every write transaction. Because every transaction
// rewrites it, every write-ahead log of this hive carries the hive's
// identity, and a log copied over from another hive shows itself.
constexpr const char* kIdentityRoot = "SELVORA HIVE";
constexpr const char* kIdentityQuery = "SELECT hex(path) FROM hive_key WHERE root = 'SELVORA HIVE'";

const char* RootName(RegistryRoot root) {
  return root == RegistryRoot::LocalMachine ? "HKEY_LOCAL_MACHINE" : "HKEY_CURRENT_USER";
}

// Errors after which the hive may well be sound and hold forecasts, but
// could not be read now: another copy holds it, the disk or memory failed.
// Anything else (not a database, damaged, another schema) means the file is
// not a sound hive.
bool CouldNotReach(int rc) {
  switch (rc & 0xFF) {
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
    case SQLITE_IOERR:
    case SQLITE_NOMEM:
    case SQLITE_FULL:
    case SQLITE_PROTOCOL:
    case SQLITE_CANTOPEN:
    case SQLITE_INTERRUPT:
      return true;
    default:
      return false;
  }
}

// One prepared statement, finalized on every path. Step's result stays
// available, so the caller can tell "no row" from "could not read".
class Statement {
 public:
  Statement(sqlite3* db, const char* sql) {
    rc_ = Sqlite().prepare_v2(db, sql, -1, &stmt_, nullptr);
    if (rc_ != SQLITE_OK) stmt_ = nullptr;
  }
  ~Statement() {
    if (stmt_ != nullptr) Sqlite().finalize(stmt_);
  }
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;

  explicit operator bool() const { return stmt_ != nullptr; }
  sqlite3_stmt* get() const { return stmt_; }
  // The last result: of the preparation, a bind or the step.
  int rc() const { return rc_; }

  bool Bind(int index, const std::vector<unsigned char>& blob) {
    // An empty blob is still a value, not SQL NULL (a REG_BINARY may be empty).
    rc_ = blob.empty() ? Sqlite().bind_zeroblob(stmt_, index, 0)
                       : Sqlite().bind_blob64(stmt_, index, blob.data(), blob.size(), SQLITE_TRANSIENT);
    return rc_ == SQLITE_OK;
  }
  bool Bind(int index, sqlite3_int64 value) { return (rc_ = Sqlite().bind_int64(stmt_, index, value)) == SQLITE_OK; }
  bool Bind(int index, const char* text) {
    return (rc_ = Sqlite().bind_text(stmt_, index, text, -1, SQLITE_STATIC)) == SQLITE_OK;
  }
  int Step() { return rc_ = Sqlite().step(stmt_); }

 private:
  sqlite3_stmt* stmt_ = nullptr;
  int rc_ = SQLITE_OK;
};

// A connection, closed on every path. Opened only after Impl::Open has
// loaded SQLite.
class Connection {
 public:
  Connection() = default;
  ~Connection() { Close(); }
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;

  int Open(const std::string& name, int flags, const char* vfs = nullptr) {
    Close();
    const int rc = Sqlite().open_v2(name.c_str(), &db_, flags | SQLITE_OPEN_EXRESCODE | SQLITE_OPEN_NOMUTEX, vfs);
    if (rc != SQLITE_OK) Close();
    return rc;
  }
  void Close() {
    if (db_ != nullptr) Sqlite().close_v2(db_);
    db_ = nullptr;
  }
  sqlite3* get() const { return db_; }

 private:
  sqlite3* db_ = nullptr;
};

// What a query found, and when it found nothing, why.
struct Found {
  bool ok = false;
  int rc = SQLITE_OK;
};

Found Exec(sqlite3* db, const char* sql) {
  const int rc = Sqlite().exec(db, sql, nullptr, nullptr, nullptr);
  return {rc == SQLITE_OK, rc};
}

// First column of the first row.
Found QueryInt(sqlite3* db, const char* sql, sqlite3_int64& value) {
  Statement st(db, sql);
  if (!st || st.Step() != SQLITE_ROW) return {false, st.rc()};
  value = Sqlite().column_int64(st.get(), 0);
  return {true, SQLITE_OK};
}

Found QueryText(sqlite3* db, const char* sql, std::string& value) {
  Statement st(db, sql);
  if (!st || st.Step() != SQLITE_ROW) return {false, st.rc()};
  const unsigned char* text = Sqlite().column_text(st.get(), 0);
  value = text != nullptr ? reinterpret_cast<const char*>(text) : "";
  return {true, SQLITE_OK};
}

// Every object of the schema, as SQLite lists it (type, name, table, SQL).
using SchemaRows = std::vector<std::array<std::string, 4>>;

Found ReadSchema(sqlite3* db, SchemaRows& rows) {
  rows.clear();
  Statement st(db, "SELECT type, name, tbl_name, ifnull(sql, '-') FROM sqlite_schema ORDER BY type, name");
  if (!st) return {false, st.rc()};
  while (st.Step() == SQLITE_ROW) {
    std::array<std::string, 4> row;
    for (int c = 0; c < 4; ++c) row[static_cast<std::size_t>(c)] = reinterpret_cast<const char*>(Sqlite().column_text(st.get(), c));
    rows.push_back(std::move(row));
  }
  return {st.rc() == SQLITE_DONE, st.rc()};
}

// The schema exactly as this file creates it: no extra trigger, view, index
// or table, no changed definition.
const SchemaRows& OurSchema() {
  static const SchemaRows rows = [] {
    SchemaRows made;
    sqlite3* db = nullptr;
    if (Sqlite().open_v2(":memory:", &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK &&
        Sqlite().exec(db, kSchema, nullptr, nullptr, nullptr) == SQLITE_OK) {
      ReadSchema(db, made);
    }
    Sqlite().close(db);
    return made;
  }();
  return rows;
}

// Switching to WAL needs the file to itself for a moment, and SQLite answers
// "busy" at once instead of waiting (two copies switching at the same time
// could wait for each other forever), so the waiting happens here, and only
// for "busy": any other failure (a full disk) ends it at once.
Found SwitchToWal(sqlite3* db, Clock::time_point deadline) {
  for (;;) {
    std::string mode;
    const Found found = QueryText(db, "PRAGMA journal_mode = WAL", mode);
    if (found.ok) return {mode == "wal", SQLITE_OK};
    if ((found.rc & 0xFF) != SQLITE_BUSY || Clock::now() >= deadline) return found;
    Sqlite().sleep(2);
  }
}

// A URI that opens the file without any lock, journal or log: SQLite then
// reads the database file alone and can neither write nor create anything.
std::string ImmutableUri(const std::string& file) {
  static const char* const kHex = "0123456789ABCDEF";
  std::string uri = "file:";
  for (const unsigned char c : file) {
    const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '/' ||
                       c == '.' || c == '-' || c == '_' || c == '~';
    if (plain) {
      uri += static_cast<char>(c);
    } else {
      uri += '%';
      uri += kHex[c >> 4];
      uri += kHex[c & 0xF];
    }
  }
  return uri + "?immutable=1";
}

off_t SizeOf(const std::string& file) {
  struct stat st {};
  return ::stat(file.c_str(), &st) == 0 ? st.st_size : -1;
}

// What a hive's files look like on disk: the database and its write-ahead
// log, by identity, size and modification time.
struct FileStamp {
  struct Part {
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = -1;
    std::int64_t modifiedNs = 0;
    bool operator==(const Part&) const = default;
  };
  Part database, log;
  bool operator==(const FileStamp&) const = default;
};

FileStamp::Part StampOf(const std::string& file) {
  struct stat st {};
  if (::stat(file.c_str(), &st) != 0) return {};
  return {st.st_dev, st.st_ino, st.st_size,
          static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1'000'000'000 + st.st_mtim.tv_nsec};
}

FileStamp StampOfHive(const std::string& file) { return {StampOf(file), StampOf(file + "-wal")}; }

// The full page check of a hive reads every page, which costs real time on a
// large hive. It is done once and again only after the files have changed in
// a way this process did not make itself: a hive that passed and is still
// byte-for-byte where it was needs no second look.
class CheckedHives {
 public:
  static bool StillSound(const std::string& file, const FileStamp& now) {
    const std::lock_guard lock(mutex_);
    const auto it = sound_.find(file);
    return it != sound_.end() && it->second == now;
  }
  static void Remember(const std::string& file, const FileStamp& stamp) {
    const std::lock_guard lock(mutex_);
    sound_[file] = stamp;
  }
  // The same for the log check alone: a long log that could not be folded
  // (another program keeps reading the hive) is read once, not at every
  // month pick.
  static bool LogStillSound(const std::string& file, const FileStamp::Part& now) {
    const std::lock_guard lock(mutex_);
    const auto it = soundLogs_.find(file);
    return it != soundLogs_.end() && it->second == now;
  }
  static void RememberLog(const std::string& file, const FileStamp::Part& stamp) {
    const std::lock_guard lock(mutex_);
    soundLogs_[file] = stamp;
  }

 private:
  static inline std::mutex mutex_;
  static inline std::map<std::string, FileStamp> sound_;
  static inline std::map<std::string, FileStamp::Part> soundLogs_;
};

// What the file holds, judged from the database file alone.
enum class Contents { Blank, Hive, Foreign, Unreachable };

// Reads up to `size` bytes at `offset`; the count read, or -1.
long long ReadAt(int fd, unsigned char* into, std::size_t size, off_t offset) {
  std::size_t got = 0;
  while (got < size) {
    const ssize_t n = ::pread(fd, into + got, size - got, offset + static_cast<off_t>(got));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return -1;
    if (n == 0) break;
    got += static_cast<std::size_t>(n);
  }
  return static_cast<long long>(got);
}

std::uint32_t Big32(const unsigned char* p) {
  return std::uint32_t{p[0]} << 24 | std::uint32_t{p[1]} << 16 | std::uint32_t{p[2]} << 8 | p[3];
}

// The database header (the first 100 bytes of the first page, SQLite's file
// format) as this file writes it: our application id and schema version,
// UTF-16le text. Only these fields; the page size is handed back.
constexpr std::size_t kDatabaseHeaderBytes = 100;
bool HeaderIsOurs(const unsigned char* header, std::uint32_t& pageSize) {
  static const unsigned char kMagic[] = "SQLite format 3";  // with its zero: 16 bytes
  const std::uint32_t raw = std::uint32_t{header[16]} << 8 | header[17];
  pageSize = raw == 1 ? 65536 : raw;
  return std::equal(kMagic, kMagic + 16, header) && Big32(header + 68) == static_cast<std::uint32_t>(kApplicationId) &&
         Big32(header + 60) == static_cast<std::uint32_t>(kSchemaVersion) && Big32(header + 56) == 2;
}

// The database file's own header, read directly: the one place a hive says
// it is ours that stays readable while another copy is halfway through
// writing pages back into the file (the first page is written whole).
bool DatabaseHeaderIsOurs(const std::string& file, std::uint32_t& pageSize) {
  const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
  if (fd < 0) return false;
  unsigned char header[kDatabaseHeaderBytes];
  const bool read = ReadAt(fd, header, sizeof header, 0) == static_cast<long long>(sizeof header);
  ::close(fd);
  return read && HeaderIsOurs(header, pageSize);
}

// A rollback journal beside a hive, as SQLite would treat it when the hive
// is next opened.
enum class Journal {
  None,        // none, empty, or one SQLite will not play back (its header zeroed)
  Ours,        // hot or live, written against our hive: SQLite may have it
  Foreign,     // anything else: never touched
  Unreadable,  // could not be read: perhaps ours, so "could not look"
};

// A journal is ours when the image of the first page it would restore is a
// header of ours with the hive's page size: SQLite journals the first page in
// every write transaction that changes the file's size or schema and at every
// commit, so a journal a killed writer of our hive left carries it. The
// records up to it must carry valid checksums, so SQLite really plays it back.
// A journal that restores nothing (its record count still 0: the writer died
// before the database was changed) is ours too; SQLite only removes it.
// Rollback journal layout: SQLite's file format, section "The Rollback
// Journal"; read record by record through one page-sized buffer.
Journal JudgeJournal(const std::string& file, std::uint32_t pageSize) {
  const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
  if (fd < 0) return errno == ENOENT ? Journal::None : Journal::Unreadable;
  struct Closer {
    int fd;
    ~Closer() { ::close(fd); }
  } closer{fd};
  struct stat st {};
  if (::fstat(fd, &st) != 0) return Journal::Unreadable;
  if (!S_ISREG(st.st_mode)) return Journal::Foreign;
  if (st.st_size == 0) return Journal::None;
  static const unsigned char kMagic[8] = {0xd9, 0xd5, 0x05, 0xf9, 0x20, 0xa1, 0x63, 0xd7};
  unsigned char header[28];
  const long long got = ReadAt(fd, header, sizeof header, 0);
  if (got < 0) return Journal::Unreadable;
  if (header[0] == 0) return Journal::None;  // SQLite never takes this for a hot journal
  if (got < static_cast<long long>(sizeof header) || !std::equal(kMagic, kMagic + 8, header)) return Journal::Foreign;
  const std::uint32_t records = Big32(header + 8), checksumStart = Big32(header + 12);
  const std::uint32_t sector = Big32(header + 20), journalPageSize = Big32(header + 24);
  if (journalPageSize != pageSize || sector < 32 || sector > 65536 || (sector & (sector - 1)) != 0) return Journal::Foreign;
  if (records == 0) return Journal::Ours;
  const std::size_t recordBytes = 4 + std::size_t{pageSize} + 4;
  const std::uint64_t available = (static_cast<std::uint64_t>(st.st_size) - std::min<std::uint64_t>(sector, st.st_size)) / recordBytes;
  const std::uint64_t count = records == 0xffffffff ? available : std::min<std::uint64_t>(records, available);
  std::vector<unsigned char> record(recordBytes);
  for (std::uint64_t i = 0; i < count; ++i) {
    if (ReadAt(fd, record.data(), recordBytes, static_cast<off_t>(sector + i * recordBytes)) !=
        static_cast<long long>(recordBytes)) {
      return Journal::Unreadable;
    }
    const unsigned char* page = record.data() + 4;
    std::uint32_t sum = checksumStart;
    for (std::size_t at = pageSize - 200; at > 0 && at < pageSize; at -= 200) sum += page[at];
    if (sum != Big32(page + pageSize)) return Journal::Foreign;  // SQLite would stop before the first page
    std::uint32_t imagePageSize = 0;
    if (Big32(record.data()) == 1) return HeaderIsOurs(page, imagePageSize) && imagePageSize == pageSize ? Journal::Ours : Journal::Foreign;
  }
  return Journal::Foreign;
}

// SQLite's own waits. When a read begins on a hive in WAL mode while another
// copy is rebuilding or rewriting the log's index (-shm), SQLite retries by
// itself, sleeping a little longer each time, about ten seconds in all,
// without asking the busy handler: a copy stopped at that moment (Ctrl+Z, a
// debugger, a frozen process group) would freeze this one that long. The
// hive is therefore opened through a VFS that is the system's own in every
// way but one: no sleep runs past the current operation's deadline by more
// than a millisecond. Once that has passed, SQLite's retries run out within
// about a tenth of a second and the read ends with SQLITE_PROTOCOL, which a
// load reports as the read error.
thread_local Clock::time_point tDeadline;

class BoundedVfs {
 public:
  // The name to open the hive with; nullptr (the default VFS) should the
  // system's VFS be missing, which no build of SQLite does.
  static const char* Name() {
    static const char* const name = [] () -> const char* {
      static sqlite3_vfs vfs;
      sqlite3_vfs* system = Sqlite().vfs_find(nullptr);
      if (system == nullptr) return nullptr;
      base_ = system;
      vfs = *system;
      vfs.zName = "selvora-bounded";
      vfs.pNext = nullptr;
      vfs.xSleep = &Sleep;
      return Sqlite().vfs_register(&vfs, 0) == SQLITE_OK ? vfs.zName : nullptr;
    }();
    return name;
  }

 private:
  // Past the deadline each sleep still lasts up to a millisecond: SQLite's
  // retries then run out within about a tenth of a second, and a state that
  // lasts only moments (another copy's fold taking a lock briefly) is still
  // waited out rather than failed at once.
  static int Sleep(sqlite3_vfs* /*self*/, int microseconds) {
    constexpr long long kAfterDeadline = 1000;
    const auto left = std::chrono::duration_cast<std::chrono::microseconds>(tDeadline - Clock::now()).count();
    return base_->xSleep(base_, static_cast<int>(std::min<long long>(microseconds, std::max<long long>(left, kAfterDeadline))));
  }
  static inline sqlite3_vfs* base_ = nullptr;
};

// A connection set up so that a file which turns out not to be ours can
// still do nothing: no trigger fires, the schema is not trusted, and SQLite's
// defensive mode forbids writes to its own structures.
void Distrust(sqlite3* db) {
  Sqlite().db_config(db, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
  Sqlite().db_config(db, SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, nullptr);
  Sqlite().db_config(db, SQLITE_DBCONFIG_ENABLE_TRIGGER, 0, nullptr);
}

}  // namespace

struct TRegistry::Impl {
  std::filesystem::path file;
  std::string fileIdentity;  // the hive's identity as the database file alone holds it
  HiveAccess access = HiveAccess::ReadWrite;
  RegistryRoot root = RegistryRoot::CurrentUser;
  std::string real;       // the file SQLite opens, links resolved
  Connection conn;
  sqlite3* db = nullptr;  // conn.get() while a key is being opened or is open
  sqlite3_int64 key = 0;  // id of the open key, 0 when none
  bool wrote = false;     // this accessor changed the hive
  bool readOnly = false;  // opened for reading only (OpenReadOnly)
  // The hive exists and may hold forecasts, but could not be reached (busy
  // past the deadline, a failing disk): a read must say so, not find nothing.
  bool unreachable = false;
  Clock::time_point deadline;

  void WaitAtMost(milliseconds budget) { tDeadline = deadline = Clock::now() + budget; }

  static int OnBusy(void* self, int /*count*/) {
    auto* impl = static_cast<Impl*>(self);
    if (Clock::now() >= impl->deadline) return 0;
    Sqlite().sleep(1);
    return 1;
  }

  // Notes why a step failed: only errors of reaching the file count as
  // "unreachable"; everything else says the file is not a sound hive.
  bool Note(const Found& found) {
    if (!found.ok && CouldNotReach(found.rc)) unreachable = true;
    return found.ok;
  }

  void Close() {
    const bool open = db != nullptr && key != 0;
    // Fold the log into the database: a closed hive then has no log that
    // could be damaged or swapped. When another copy is busy with the hive
    // this waits only briefly and leaves the fold to a later operation.
    bool folded = false;
    if (open && !readOnly && SizeOf(real + "-wal") > 0) {
      WaitAtMost(kFoldBudget);
      folded = Sqlite().wal_checkpoint_v2(db, nullptr, SQLITE_CHECKPOINT_TRUNCATE, nullptr, nullptr) == SQLITE_OK;
    }
    const bool changedByUs = open && (wrote || folded);
    conn.Close();
    db = nullptr;
    key = 0;
    wrote = false;
    readOnly = false;
    // A hive that was sound stays sound through our own changes.
    if (changedByUs) CheckedHives::Remember(real, StampOfHive(real));
  }

  bool Open(bool canCreate);
  bool OpenReadOnly();
  bool RollBackJournal();
  bool LogIsSound();
  bool EnsureWal();
  Contents Recognise();
  bool Stamp();
  bool InOneTransaction(const std::function<bool()>& work);
  bool Connect();
  bool IsSoundHive();
  bool IsEmptyDatabase();
  bool CreateSchema();
  bool FindKey(const std::vector<unsigned char>& fold, bool canCreate, const std::vector<unsigned char>& path);
  void Write(TextView name, std::uint32_t type, const std::vector<unsigned char>& data);
};

// The database file alone, through a connection that takes no lock and
// reads neither journal nor log: nothing is written and nothing is created,
// whatever the file is. A hot journal beside it stays untouched.
Contents TRegistry::Impl::Recognise() {
  fileIdentity.clear();
  if (SizeOf(real) == 0) return Contents::Blank;
  Connection check;
  if (const int rc = check.Open(ImmutableUri(real), SQLITE_OPEN_READONLY | SQLITE_OPEN_URI); rc != SQLITE_OK) {
    return CouldNotReach(rc) ? Contents::Unreachable : Contents::Foreign;
  }
  sqlite3_int64 applicationId = -1, userVersion = -1, pages = -1;
  std::string encoding;
  SchemaRows schema;
  for (const Found& found :
       {QueryInt(check.get(), "PRAGMA application_id", applicationId),
        QueryInt(check.get(), "PRAGMA user_version", userVersion), QueryInt(check.get(), "PRAGMA page_count", pages),
        QueryText(check.get(), "PRAGMA encoding", encoding), ReadSchema(check.get(), schema)}) {
    if (!found.ok) return CouldNotReach(found.rc) ? Contents::Unreachable : Contents::Foreign;
  }
  if (applicationId == kApplicationId && userVersion == kSchemaVersion && encoding == "UTF-16le" &&
      schema == OurSchema()) {
    if (const Found found = QueryText(check.get(), kIdentityQuery, fileIdentity); !found.ok && found.rc != SQLITE_DONE) {
      return CouldNotReach(found.rc) ? Contents::Unreachable : Contents::Foreign;
    }
    return Contents::Hive;
  }
  // A new file, or one cut short while it was being made (the switch to WAL
  // writes the first page before the schema is committed).
  if (applicationId == 0 && userVersion == 0 && schema.empty() && pages <= 1) return Contents::Blank;
  return Contents::Foreign;
}

// The connection that may write, distrusting the file until it has shown
// itself ours.
bool TRegistry::Impl::Connect() {
  const int rc = conn.Open(real, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOFOLLOW, BoundedVfs::Name());
  if (rc != SQLITE_OK) {
    unreachable = CouldNotReach(rc) && (rc & 0xFF) != SQLITE_CANTOPEN;
    return false;
  }
  db = conn.get();
  Distrust(db);
  // The log is folded by Close, at the end of an operation, not by SQLite
  // at every close of a connection.
  Sqlite().db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
  Sqlite().busy_handler(db, &Impl::OnBusy, this);
  // Commits are not flushed to the disk one by one; the fold at the end of
  // each save flushes the log and the database (docs/hive.md says what a
  // power cut can cost).
  return Note(Exec(db, "PRAGMA synchronous = NORMAL"));
}

bool TRegistry::Impl::Open(bool canCreate) {
  // Every hive needs SQLite, loaded here the first time: without it (a broken
  // installation) the hive cannot be reached, a month pick says so, and
  // nothing is created for it.
  if (!reg::LoadSqlite()) {
    unreachable = true;
    return false;
  }
  const bool mayWrite = access == HiveAccess::ReadWrite;
  const reg::HivePath path = reg::PrepareHivePath(file, canCreate && mayWrite);
  if ((path.verdict == reg::PathVerdict::NoRights || (path.verdict == reg::PathVerdict::Ours && !mayWrite)) &&
      !path.real.empty()) {
    real = path.real;
    return OpenReadOnly();
  }
  if (path.verdict != reg::PathVerdict::Ours) {
    unreachable = path.verdict == reg::PathVerdict::Failed;
    return false;
  }
  real = path.real;
  WaitAtMost(kOpenAndReadBudget);
  // The connection takes no lock, so it may catch a page that another copy
  // is writing back at this very moment; a second look settles that.
  Contents contents = Recognise();
  for (int retry = 0; contents == Contents::Foreign && retry < 2; ++retry) {
    Sqlite().sleep(2);
    contents = Recognise();
  }
  if (contents == Contents::Unreachable) {
    unreachable = true;
    return false;
  }
  std::uint32_t pageSize = 0;
  const bool headerOurs = DatabaseHeaderIsOurs(real, pageSize);
  // Our hive is kept in WAL mode, but a tool may have switched it to a
  // rollback journal and been killed while writing. SQLite plays such a
  // journal back at the next open; that is allowed only when the journal
  // shows it was written against our hive. Any other journal is left alone,
  // and with it the file. Beside a file that holds nothing yet the journal is
  // that of another copy making the hive (its switch to WAL writes the first
  // page through one), which SQLite settles as usual.
  switch (contents == Contents::Blank ? Journal::None : JudgeJournal(real + "-journal", pageSize)) {
    case Journal::None:
      break;
    case Journal::Ours:
      if (!headerOurs) return false;
      if (!RollBackJournal()) return false;
      contents = Recognise();
      if (contents == Contents::Unreachable) unreachable = true;
      if (contents == Contents::Unreachable || contents == Contents::Blank) return false;
      break;
    case Journal::Foreign:
      return false;
    case Journal::Unreadable:
      unreachable = true;
      return false;
  }
  // The database file alone can look damaged while another copy is halfway
  // through folding the log into it (stopped there, or killed): the log then
  // still holds the pages not yet written back, and the connection that sees
  // the log reads the hive whole. So a file whose header is ours and that has
  // a log beside it is judged through that connection, never taken for
  // "nothing stored".
  const bool ourHeaderWithALog = contents == Contents::Foreign && headerOurs && SizeOf(real + "-wal") > 0;
  if (contents == Contents::Foreign && !ourHeaderWithALog) return false;
  if (contents == Contents::Blank && !canCreate) return false;  // nothing stored, nothing to make
  if (!LogIsSound()) return false;
  if (!Connect()) return false;
  if (contents == Contents::Hive || ourHeaderWithALog) {
    if (!IsSoundHive()) return false;
    // A log that holds transactions of another hive (copied over ours)
    // shows that hive's identity; one of ours shows ours. A hive written
    // only by an earlier version has no identity yet and cannot be checked.
    std::string seen;
    if (!fileIdentity.empty() && (!Note(QueryText(db, kIdentityQuery, seen)) || seen != fileIdentity)) return false;
    return true;
  }
  const bool made = canCreate && CreateSchema();
  // A hive that could not be made held nothing, and a load finds nothing;
  // unless its log holds something: then another copy made the hive and
  // saved into it just now, and could not be reached.
  if (!made && SizeOf(real + "-wal") <= 0) unreachable = false;
  return made;
}

// A hive that may be read but not written: the database file alone, judged
// as Recognise judges it and then fully checked, through a connection that
// takes no lock and can neither write nor create anything. A log or a hot
// journal beside it would have to be folded or rolled back, which needs the
// right to write: then the hive is there but cannot be read now, and a read
// says so instead of finding nothing.
bool TRegistry::Impl::OpenReadOnly() {
  WaitAtMost(kOpenAndReadBudget);
  const Contents contents = Recognise();
  if (contents == Contents::Unreachable) unreachable = true;
  if (contents != Contents::Hive) return false;
  std::uint32_t pageSize = 0;
  if (!DatabaseHeaderIsOurs(real, pageSize)) return false;
  switch (JudgeJournal(real + "-journal", pageSize)) {
    case Journal::None:
      break;
    case Journal::Foreign:
      return false;
    case Journal::Ours:
    case Journal::Unreadable:
      unreachable = true;
      return false;
  }
  if (SizeOf(real + "-wal") > 0) {
    unreachable = true;
    return false;
  }
  if (const int rc = conn.Open(ImmutableUri(real), SQLITE_OPEN_READONLY | SQLITE_OPEN_URI); rc != SQLITE_OK) {
    unreachable = CouldNotReach(rc);
    return false;
  }
  db = conn.get();
  readOnly = true;
  Distrust(db);
  return IsSoundHive();
}

// Lets SQLite play back a hot journal of ours: the first read through a
// connection that may write does it, under an exclusive lock, exactly as
// after any crash in rollback mode. A journal that belongs to a writer still
// at work is not hot; SQLite then waits for it like for any lock.
bool TRegistry::Impl::RollBackJournal() {
  if (!Connect()) return false;
  sqlite3_int64 objects = -1;
  const bool read = Note(QueryInt(db, "SELECT count(*) FROM sqlite_schema", objects));
  conn.Close();
  db = nullptr;
  return read;
}

// The write-ahead log, checked before SQLite may read it (hive_log.h). A log
// that passed and has not changed since is not read again.
bool TRegistry::Impl::LogIsSound() {
  const std::string log = real + "-wal";
  const FileStamp::Part stamp = StampOf(log);
  if (stamp.size <= 0 || CheckedHives::LogStillSound(real, stamp)) return true;
  switch (reg::CheckLogFile(log)) {
    case reg::LogVerdict::Sound:
      if (StampOf(log) == stamp) CheckedHives::RememberLog(real, stamp);
      return true;
    case reg::LogVerdict::Damaged:
      return false;
    case reg::LogVerdict::Unreadable:
      unreachable = true;
      return false;
  }
  return false;
}

// Before a write: a hive that another tool switched to a rollback journal
// goes back to WAL, within the write's wait.
bool TRegistry::Impl::EnsureWal() {
  std::string mode;
  if (!Note(QueryText(db, "PRAGMA journal_mode", mode))) return false;
  return mode == "wal" || Note(SwitchToWal(db, deadline));
}

// The same checks as Recognise, now through the connection that sees the log
// too, and a full page check: quick_check reads every page, so a hive
// damaged anywhere, not only in its header, is not opened and never written
// into. It runs again only when the files changed since they last passed
// (see CheckedHives).
bool TRegistry::Impl::IsSoundHive() {
  sqlite3_int64 applicationId = -1, userVersion = -1;
  SchemaRows schema;
  if (!Note(QueryInt(db, "PRAGMA application_id", applicationId)) ||
      !Note(QueryInt(db, "PRAGMA user_version", userVersion)) || !Note(ReadSchema(db, schema)) ||
      applicationId != kApplicationId || userVersion != kSchemaVersion || schema != OurSchema()) {
    return false;
  }
  const FileStamp before = StampOfHive(real);
  if (CheckedHives::StillSound(real, before)) return true;
  std::string verdict;
  if (!Note(QueryText(db, "PRAGMA quick_check", verdict)) || verdict != "ok") return false;
  CheckedHives::Remember(real, before);
  return true;
}

// Only an empty file becomes a hive. The check is repeated inside the write
// transaction, so two copies starting at once create the schema once.
bool TRegistry::Impl::IsEmptyDatabase() {
  sqlite3_int64 objects = -1, applicationId = -1, userVersion = -1;
  return Note(QueryInt(db, "SELECT count(*) FROM sqlite_schema", objects)) &&
         Note(QueryInt(db, "PRAGMA application_id", applicationId)) &&
         Note(QueryInt(db, "PRAGMA user_version", userVersion)) && objects == 0 && applicationId == 0 &&
         userVersion == 0;
}

bool TRegistry::Impl::CreateSchema() {
  // Only a new file, or one holding nothing but the first page that switching
  // to WAL writes: a creation cut short by a kill, or one that another copy is
  // in the middle of. A file that has become a hive since Recognise looked
  // was made by another copy just now.
  sqlite3_int64 pages = -1;
  if (!Note(QueryInt(db, "PRAGMA page_count", pages))) return false;
  if (pages != 0 && !(pages == 1 && IsEmptyDatabase())) return IsSoundHive();
  std::string encoding;
  if (!Note(Exec(db, "PRAGMA encoding = 'UTF-16le'")) || !Note(QueryText(db, "PRAGMA encoding", encoding)) ||
      encoding != "UTF-16le" || !Note(SwitchToWal(db, deadline))) {
    return false;
  }
  if (!Note(Exec(db, "BEGIN IMMEDIATE"))) return false;
  bool ok = true;
  if (IsEmptyDatabase()) {
    ok = Note(Exec(db, kSchema)) &&
         Note(Exec(db, ("PRAGMA application_id = " + std::to_string(kApplicationId)).c_str())) &&
         Note(Exec(db, ("PRAGMA user_version = " + std::to_string(kSchemaVersion)).c_str())) && Stamp();
  }
  if (!ok || !Note(Exec(db, "COMMIT"))) {
    Exec(db, "ROLLBACK");
    return false;
  }
  wrote = true;
  return IsSoundHive();
}

// Inside a write transaction: draws the hive's stamp anew, and its identity
// when it has none yet.
bool TRegistry::Impl::Stamp() {
  Statement update(db, "UPDATE hive_key SET fold = randomblob(16) WHERE root = ?1");
  if (!update || !update.Bind(1, kIdentityRoot) || update.Step() != SQLITE_DONE) return Note({false, update.rc()});
  if (Sqlite().changes(db) > 0) return true;
  Statement insert(db, "INSERT INTO hive_key(root, path, fold) VALUES(?1, randomblob(16), randomblob(16))");
  if (!insert || !insert.Bind(1, kIdentityRoot) || insert.Step() != SQLITE_DONE) return Note({false, insert.rc()});
  return true;
}

// Every change to the hive is one transaction that also renews its stamp:
// either all of it lands or nothing does.
bool TRegistry::Impl::InOneTransaction(const std::function<bool()>& work) {
  if (!EnsureWal() || !Note(Exec(db, "BEGIN IMMEDIATE"))) return false;
  if (!work() || !Stamp() || !Note(Exec(db, "COMMIT"))) {
    Exec(db, "ROLLBACK");
    return false;
  }
  wrote = true;
  return true;
}

bool TRegistry::Impl::FindKey(const std::vector<unsigned char>& fold, bool canCreate,
                              const std::vector<unsigned char>& path) {
  const char* rootName = RootName(root);
  const auto lookUp = [&] {
    Statement select(db, "SELECT id FROM hive_key WHERE root = ?1 AND fold = ?2");
    if (!select || !select.Bind(1, rootName) || !select.Bind(2, fold)) return Note({false, select.rc()});
    if (select.Step() != SQLITE_ROW) return Note({false, select.rc() == SQLITE_DONE ? SQLITE_OK : select.rc()});
    key = Sqlite().column_int64(select.get(), 0);
    return true;
  };
  // Reading first keeps an ordinary open free of any write.
  if (lookUp() || !canCreate || unreachable || readOnly) return key != 0;
  const bool inserted = InOneTransaction([&] {
    Statement insert(db, "INSERT INTO hive_key(root, path, fold) VALUES(?1, ?2, ?3) ON CONFLICT DO NOTHING");
    return (insert && insert.Bind(1, rootName) && insert.Bind(2, path) && insert.Bind(3, fold) &&
            insert.Step() == SQLITE_DONE) ||
           Note({false, insert.rc()});
  });
  return inserted && lookUp();
}

void TRegistry::Impl::Write(TextView rawName, std::uint32_t type, const std::vector<unsigned char>& data) {
  // The length is checked before the name is folded or encoded, so a name
  // of a million characters costs hardly more than one of twenty.
  const TextView name = reg::CutAtZero(rawName);
  if (db == nullptr || key == 0 || readOnly || name.size() > kMaxValueNameLength) {
    throw ERegistryException::SetDataFailed(rawName);
  }
  WaitAtMost(kWriteBudget);
  // One transaction: it either replaces the data completely or changes nothing.
  const bool written = InOneTransaction([&] {
    Statement upsert(db,
                     "INSERT INTO hive_value(key, fold, name, type, data) VALUES(?1, ?2, ?3, ?4, ?5) "
                     "ON CONFLICT(key, fold) DO UPDATE SET type = excluded.type, data = excluded.data");
    return upsert && upsert.Bind(1, key) && upsert.Bind(2, reg::EncodeText(reg::Fold(name), false)) &&
           upsert.Bind(3, reg::EncodeText(name, false)) && upsert.Bind(4, static_cast<sqlite3_int64>(type)) &&
           upsert.Bind(5, data) && upsert.Step() == SQLITE_DONE;
  });
  if (!written) throw ERegistryException::SetDataFailed(rawName);
}

std::filesystem::path TRegistry::DefaultHiveFile() {
  return reg::HiveFileFrom(std::getenv("XDG_DATA_HOME"), std::getenv("HOME"), reg::AccountHome().c_str());
}

TRegistry::TRegistry() : TRegistry(DefaultHiveFile()) {}

TRegistry::TRegistry(std::filesystem::path hiveFile, HiveAccess access) : impl_(std::make_unique<Impl>()) {
  impl_->file = std::move(hiveFile);
  impl_->access = access;
}

TRegistry::~TRegistry() { CloseKey(); }

void TRegistry::SetRootKey(RegistryRoot root) {
  CloseKey();
  impl_->root = root;
}

bool TRegistry::OpenKey(TextView key, bool canCreate) {
  CloseKey();
  impl_->unreachable = false;
  bool opened = false;
  try {
    opened = impl_->Open(canCreate) &&
             impl_->FindKey(reg::EncodeText(reg::Fold(key), false), canCreate, reg::EncodeText(key, false));
  } catch (const std::exception&) {
    // No memory, or the platform's file functions failed: the key is out of
    // reach this time, which a read must report.
    impl_->unreachable = true;
  }
  if (!opened) {
    impl_->key = 0;
    impl_->Close();
  }
  return opened;
}

void TRegistry::CloseKey() { impl_->Close(); }

Text TRegistry::ReadString(TextView rawName) {
  // A hive that is there but could not be read does not pass for an empty
  // one: the caller would take it for "nothing stored" and draw anew.
  if (impl_->unreachable) throw ERegistryException::ReadDataFailed(rawName);
  // A name longer than the registry allows cannot exist; checked before the
  // name is folded or encoded.
  const TextView name = reg::CutAtZero(rawName);
  if (impl_->db == nullptr || impl_->key == 0 || name.size() > kMaxValueNameLength) return {};
  impl_->WaitAtMost(kOpenAndReadBudget);
  Statement select(impl_->db, "SELECT type, data FROM hive_value WHERE key = ?1 AND fold = ?2");
  if (select && select.Bind(1, impl_->key) && select.Bind(2, reg::EncodeText(reg::Fold(name), false))) select.Step();
  if (select.rc() == SQLITE_DONE) return {};
  if (select.rc() != SQLITE_ROW) {
    if (CouldNotReach(select.rc())) throw ERegistryException::ReadDataFailed(rawName);
    return {};  // the hive turned out damaged after all: nothing can be found in it
  }
  const auto type = static_cast<std::uint32_t>(Sqlite().column_int64(select.get(), 0));
  if (!reg::IsTextType(type)) throw ERegistryException::InvalidDataType(rawName);
  const auto* data = static_cast<const unsigned char*>(Sqlite().column_blob(select.get(), 1));
  const auto size = static_cast<std::size_t>(Sqlite().column_bytes(select.get(), 1));
  return reg::DecodeText(data, size);
}

void TRegistry::WriteString(TextView name, TextView value) { impl_->Write(name, reg::kRegSz, reg::EncodeText(value, true)); }

void TRegistry::WriteExpandString(TextView name, TextView value) {
  impl_->Write(name, reg::kRegExpandSz, reg::EncodeText(value, true));
}

void TRegistry::WriteInteger(TextView name, std::int32_t value) {
  const auto v = static_cast<std::uint32_t>(value);
  impl_->Write(name, reg::kRegDword,
               {static_cast<unsigned char>(v), static_cast<unsigned char>(v >> 8),
                static_cast<unsigned char>(v >> 16), static_cast<unsigned char>(v >> 24)});
}

void TRegistry::WriteBinaryData(TextView name, const void* data, std::size_t size) {
  const auto* bytes = static_cast<const unsigned char*>(data);
  impl_->Write(name, reg::kRegBinary, std::vector<unsigned char>(bytes, bytes + size));
}
