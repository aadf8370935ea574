// The emulated machine hive: HKEY_LOCAL_MACHINE (and HKEY_CURRENT_USER) kept
// in one SQLite file. Schema (see the README for how to look inside):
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
// A file that is not a sound hive is never changed: the key just cannot be
// opened. Every write is one statement in WAL mode, so a crash leaves either
// the old or the new data, and two copies of the program wait for each other
// through a busy timeout.
#include <sqlite3.h>

#include <sys/stat.h>

#include <cstdlib>
#include <map>
#include <mutex>
#include <cstring>
#include <string>
#include <system_error>
#include <vector>

#include "TRegistry.h"
#include "registry_common.h"
#include "registry_fold.h"

using selvora::ERegistryException;
using selvora::RegistryRoot;
using selvora::Text;
using selvora::TextView;
namespace reg = selvora::registry;

namespace {

constexpr int kApplicationId = 0x53454C56;  // "SELV"
constexpr int kSchemaVersion = 1;
constexpr int kBusyTimeoutMs = 5000;
constexpr off_t kLogFoldBytes = 64 * 1024;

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


const char* RootName(RegistryRoot root) {
  return root == RegistryRoot::LocalMachine ? "HKEY_LOCAL_MACHINE" : "HKEY_CURRENT_USER";
}

// One prepared statement, finalized on every path.
class Statement {
 public:
  Statement(sqlite3* db, const char* sql) {
    if (sqlite3_prepare_v2(db, sql, -1, &stmt_, nullptr) != SQLITE_OK) stmt_ = nullptr;
  }
  ~Statement() { sqlite3_finalize(stmt_); }
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;

  explicit operator bool() const { return stmt_ != nullptr; }
  sqlite3_stmt* get() const { return stmt_; }

  bool Bind(int index, const std::vector<unsigned char>& blob) {
    return sqlite3_bind_blob64(stmt_, index, blob.data(), blob.size(), SQLITE_TRANSIENT) == SQLITE_OK;
  }
  bool Bind(int index, sqlite3_int64 value) { return sqlite3_bind_int64(stmt_, index, value) == SQLITE_OK; }
  bool Bind(int index, const char* text) {
    return sqlite3_bind_text(stmt_, index, text, -1, SQLITE_STATIC) == SQLITE_OK;
  }
  int Step() { return sqlite3_step(stmt_); }

 private:
  sqlite3_stmt* stmt_ = nullptr;
};

bool Exec(sqlite3* db, const char* sql) { return sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK; }

// -1 when the pragma cannot be read (not a database, damaged header).
sqlite3_int64 PragmaInt(sqlite3* db, const char* sql) {
  Statement st(db, sql);
  if (!st || st.Step() != SQLITE_ROW) return -1;
  return sqlite3_column_int64(st.get(), 0);
}

// Empty when the pragma cannot be read.
std::string PragmaText(sqlite3* db, const char* sql) {
  Statement st(db, sql);
  if (!st || st.Step() != SQLITE_ROW) return {};
  const unsigned char* text = sqlite3_column_text(st.get(), 0);
  return text != nullptr ? reinterpret_cast<const char*>(text) : "";
}

// Switching to WAL needs the file to itself for a moment, and SQLite answers
// "busy" at once instead of waiting (two copies switching at the same time
// could wait for each other forever), so the waiting happens here.
bool SwitchToWal(sqlite3* db) {
  for (int waitedMs = 0; PragmaText(db, "PRAGMA journal_mode = WAL").empty(); waitedMs += 2) {
    if (waitedMs >= kBusyTimeoutMs) return false;
    sqlite3_sleep(2);
  }
  return true;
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

 private:
  static inline std::mutex mutex_;
  static inline std::map<std::string, FileStamp> sound_;
};

}  // namespace

struct TRegistry::Impl {
  std::filesystem::path file;
  HiveAccess access = HiveAccess::ReadWrite;
  RegistryRoot root = RegistryRoot::CurrentUser;
  sqlite3* db = nullptr;
  sqlite3_int64 key = 0;  // id of the open key, 0 when none
  bool wrote = false;     // this accessor changed the hive

  void Close() {
    const bool open = db != nullptr && key != 0;
    // Every open reads the whole log again (each process starts its index of
    // it afresh), so once it has grown past a few writes it is folded into
    // the database and emptied, by whichever operation comes along.
    const bool folded = open && StampOf(file.string() + "-wal").size > kLogFoldBytes &&
                        Exec(db, "PRAGMA wal_checkpoint(TRUNCATE)");
    const bool changedByUs = open && (wrote || folded);
    sqlite3_close_v2(db);
    db = nullptr;
    key = 0;
    wrote = false;
    // A hive that was sound stays sound through our own changes.
    if (changedByUs) CheckedHives::Remember(file.string(), StampOfHive(file.string()));
  }

  bool OpenDatabase(bool canCreate);
  bool IsSoundHive();
  bool IsEmptyDatabase();
  bool CreateSchema();
  bool FindKey(const std::vector<unsigned char>& fold, bool canCreate, const std::vector<unsigned char>& path);
  void Write(TextView name, std::uint32_t type, const std::vector<unsigned char>& data);
};

bool TRegistry::Impl::OpenDatabase(bool canCreate) {
  if (access == HiveAccess::ReadWrite && canCreate) {
    std::error_code ec;
    std::filesystem::create_directories(file.parent_path(), ec);
    if (ec) return false;
  }
  int flags = SQLITE_OPEN_NOMUTEX | SQLITE_OPEN_EXRESCODE;
  flags |= access == HiveAccess::ReadOnly ? SQLITE_OPEN_READONLY
                                          : (SQLITE_OPEN_READWRITE | (canCreate ? SQLITE_OPEN_CREATE : 0));
  const std::string utf8 = file.string();
  if (sqlite3_open_v2(utf8.c_str(), &db, flags, nullptr) != SQLITE_OK) {
    Close();
    return false;
  }
  sqlite3_busy_timeout(db, kBusyTimeoutMs);
  // The log is not folded back into the database at every close, which would
  // flush the disk several times for each forecast (see Close). The
  // registry, too, writes back lazily; a crash still leaves either the old or
  // the new data.
  sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
  Exec(db, "PRAGMA synchronous = NORMAL");
  // KEY_ALL_ACCESS needs write access: a hive we may only read is a key we
  // cannot open.
  if (sqlite3_db_readonly(db, "main") != 0) {
    Close();
    return false;
  }
  return true;
}

// quick_check reads every page, so a hive damaged anywhere, not only in its
// header, is not opened and never written into. It runs again only when the
// files changed since they last passed (see CheckedHives).
bool TRegistry::Impl::IsSoundHive() {
  if (PragmaInt(db, "PRAGMA application_id") != kApplicationId ||
      PragmaInt(db, "PRAGMA user_version") != kSchemaVersion) {
    return false;
  }
  const std::string name = file.string();
  const FileStamp before = StampOfHive(name);
  if (CheckedHives::StillSound(name, before)) return true;
  if (PragmaText(db, "PRAGMA quick_check") != "ok") return false;
  CheckedHives::Remember(name, before);
  return true;
}

// Only an empty file becomes a hive. The check is repeated inside the write
// transaction, so two copies starting at once create the schema once.
bool TRegistry::Impl::IsEmptyDatabase() {
  return PragmaInt(db, "SELECT count(*) FROM sqlite_master") == 0 && PragmaInt(db, "PRAGMA application_id") == 0 &&
         PragmaInt(db, "PRAGMA user_version") == 0;
}

bool TRegistry::Impl::CreateSchema() {
  // Only a new file, or one holding nothing but the first page that switching
  // to WAL writes: a creation cut short by a kill, or one that another copy is
  // in the middle of. A file that has become a hive since IsSoundHive looked
  // was made by another copy just now.
  const sqlite3_int64 pages = PragmaInt(db, "PRAGMA page_count");
  if (pages != 0 && !(pages == 1 && IsEmptyDatabase())) return IsSoundHive();
  if (!Exec(db, "PRAGMA encoding = 'UTF-16le'") || PragmaText(db, "PRAGMA encoding") != "UTF-16le" ||
      !SwitchToWal(db)) {
    return false;
  }
  if (!Exec(db, "BEGIN IMMEDIATE")) return false;
  bool ok = true;
  if (IsEmptyDatabase()) {
    ok = Exec(db, kSchema) &&
         Exec(db, ("PRAGMA application_id = " + std::to_string(kApplicationId)).c_str()) &&
         Exec(db, ("PRAGMA user_version = " + std::to_string(kSchemaVersion)).c_str());
  }
  if (!ok || !Exec(db, "COMMIT")) {
    Exec(db, "ROLLBACK");
    return false;
  }
  return IsSoundHive();
}

bool TRegistry::Impl::FindKey(const std::vector<unsigned char>& fold, bool canCreate,
                              const std::vector<unsigned char>& path) {
  const char* rootName = RootName(root);
  const auto lookUp = [&] {
    Statement select(db, "SELECT id FROM hive_key WHERE root = ?1 AND fold = ?2");
    if (!select || !select.Bind(1, rootName) || !select.Bind(2, fold) || select.Step() != SQLITE_ROW) return false;
    key = sqlite3_column_int64(select.get(), 0);
    return true;
  };
  // Reading first keeps an ordinary open free of any write.
  if (lookUp() || !canCreate) return key != 0;
  Statement insert(db, "INSERT INTO hive_key(root, path, fold) VALUES(?1, ?2, ?3) ON CONFLICT DO NOTHING");
  if (!insert || !insert.Bind(1, rootName) || !insert.Bind(2, path) || !insert.Bind(3, fold) ||
      insert.Step() != SQLITE_DONE) {
    return false;
  }
  wrote = true;
  return lookUp();
}

void TRegistry::Impl::Write(TextView rawName, std::uint32_t type, const std::vector<unsigned char>& data) {
  const TextView name = reg::CutAtZero(rawName);
  if (db == nullptr || key == 0 || name.size() > kMaxValueNameLength) {
    throw ERegistryException::SetDataFailed(rawName);
  }
  // One statement: it either replaces the data completely or changes nothing.
  Statement upsert(db,
                   "INSERT INTO hive_value(key, fold, name, type, data) VALUES(?1, ?2, ?3, ?4, ?5) "
                   "ON CONFLICT(key, fold) DO UPDATE SET type = excluded.type, data = excluded.data");
  if (!upsert || !upsert.Bind(1, key) || !upsert.Bind(2, reg::EncodeText(reg::Fold(name), false)) ||
      !upsert.Bind(3, reg::EncodeText(name, false)) || !upsert.Bind(4, static_cast<sqlite3_int64>(type)) ||
      !upsert.Bind(5, data) || upsert.Step() != SQLITE_DONE) {
    throw ERegistryException::SetDataFailed(rawName);
  }
  wrote = true;
}

std::filesystem::path TRegistry::DefaultHiveFile() {
  // The XDG base-directory rules: a relative $XDG_DATA_HOME is ignored.
  std::filesystem::path base;
  if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg != nullptr && xdg[0] == '/') {
    base = xdg;
  } else if (const char* home = std::getenv("HOME"); home != nullptr && home[0] != '\0') {
    base = std::filesystem::path(home) / ".local" / "share";
  } else {
    base = std::filesystem::temp_directory_path();
  }
  return base / "selvora" / "machine-hive.sqlite3";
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
  if (!impl_->OpenDatabase(canCreate)) return false;
  const bool sound = impl_->IsSoundHive() || (canCreate && impl_->CreateSchema());
  if (!sound || !impl_->FindKey(reg::EncodeText(reg::Fold(key), false), canCreate, reg::EncodeText(key, false))) {
    impl_->Close();
    return false;
  }
  return true;
}

void TRegistry::CloseKey() { impl_->Close(); }

Text TRegistry::ReadString(TextView rawName) {
  const TextView name = reg::CutAtZero(rawName);
  // A read that fails for any reason finds nothing, as a failed query of the
  // registry does.
  if (impl_->db == nullptr || impl_->key == 0 || name.size() > kMaxValueNameLength) return {};
  Statement select(impl_->db, "SELECT type, data FROM hive_value WHERE key = ?1 AND fold = ?2");
  if (!select || !select.Bind(1, impl_->key) || !select.Bind(2, reg::EncodeText(reg::Fold(name), false)) ||
      select.Step() != SQLITE_ROW) {
    return {};
  }
  const auto type = static_cast<std::uint32_t>(sqlite3_column_int64(select.get(), 0));
  if (!reg::IsTextType(type)) throw ERegistryException::InvalidDataType(rawName);
  const auto* data = static_cast<const unsigned char*>(sqlite3_column_blob(select.get(), 1));
  const auto size = static_cast<std::size_t>(sqlite3_column_bytes(select.get(), 1));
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
