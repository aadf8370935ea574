#include "hive_sqlite.h"

#include <sys/stat.h>

#include <memory>
#include <mutex>
#include <set>

#include "hive_file.h"

namespace selvora::registry {
namespace {

// What a hive of ours holds. Names are UTF-16LE blobs (the database's text
// encoding is UTF-16le too, so CAST(name AS TEXT) reads them), because a name
// may hold a lone surrogate that no UTF-8 text can carry. `fold` is the name
// with the registry's case folding and is what lookups compare; `name` keeps
// the spelling of the first write. The view is for reading with sqlite3 and
// gives text values as the window shows them, up to their first zero.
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
         CASE WHEN v.type IN (1, 2) THEN substr(CAST(v.data AS TEXT), 1, length(CAST(v.data AS TEXT))) END AS text,
         v.type AS type, length(v.data) AS bytes
  FROM hive_value v JOIN hive_key k ON k.id = v.key;
)sql";

using Status = HiveDatabase::Status;

Status StatusOf(int rc) {
  return rc == SQLITE_OK || rc == SQLITE_ROW || rc == SQLITE_DONE ? Status::Fine : Status::Unreadable;
}

// One prepared statement, finalized on every path; rc() is the last result.
class Statement {
 public:
  Statement(sqlite3* db, const char* sql) { rc_ = sqlite3_prepare_v2(db, sql, -1, &st_, nullptr); }
  ~Statement() { sqlite3_finalize(st_); }
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;

  // An empty blob is still a value, not SQL NULL (a REG_BINARY may be empty).
  Statement& Bind(int index, const HiveDatabase::Bytes& blob) {
    if (rc_ == SQLITE_OK) {
      rc_ = blob.empty() ? sqlite3_bind_zeroblob(st_, index, 0)
                         : sqlite3_bind_blob64(st_, index, blob.data(), blob.size(), SQLITE_TRANSIENT);
    }
    return *this;
  }
  Statement& Bind(int index, std::int64_t value) {
    if (rc_ == SQLITE_OK) rc_ = sqlite3_bind_int64(st_, index, value);
    return *this;
  }
  Statement& Bind(int index, const char* text) {
    if (rc_ == SQLITE_OK) rc_ = sqlite3_bind_text(st_, index, text, -1, SQLITE_STATIC);
    return *this;
  }
  // SQLITE_ROW, SQLITE_DONE, or the error that stopped it.
  int Step() { return rc_ = rc_ == SQLITE_OK || rc_ == SQLITE_ROW ? sqlite3_step(st_) : rc_; }
  std::int64_t Int(int column) const { return sqlite3_column_int64(st_, column); }
  HiveDatabase::Bytes Blob(int column) const {
    const auto* data = static_cast<const unsigned char*>(sqlite3_column_blob(st_, column));
    return HiveDatabase::Bytes(data, data + sqlite3_column_bytes(st_, column));
  }
  std::string Text(int column) const {
    const unsigned char* text = sqlite3_column_text(st_, column);
    return text != nullptr ? reinterpret_cast<const char*>(text) : "";
  }
  int rc() const { return rc_; }

 private:
  sqlite3_stmt* st_ = nullptr;
  int rc_;
};

off_t Size(const std::string& file) {
  struct stat st {};
  return ::stat(file.c_str(), &st) == 0 ? st.st_size : -1;
}

// The files that passed quick_check in this process.
std::mutex checkedMutex;
std::set<std::string> checked;

}  // namespace

HiveDatabase::~HiveDatabase() { sqlite3_close_v2(db_); }

int HiveDatabase::OnBusy(void* self, int /*count*/) {
  if (Clock::now() >= static_cast<const HiveDatabase*>(self)->deadline_) return 0;
  sqlite3_sleep(1);
  return 1;
}

Status HiveDatabase::Exec(const char* sql) { return StatusOf(sqlite3_exec(db_, sql, nullptr, nullptr, nullptr)); }

Status HiveDatabase::Open(const std::string& file, bool mayWrite, bool isNew, std::chrono::milliseconds budget) {
  deadline_ = Clock::now() + budget;
  // The file exists (hive_file.h made or looked at it): SQLite creates none.
  const int flags = (mayWrite ? SQLITE_OPEN_READWRITE : SQLITE_OPEN_READONLY) | SQLITE_OPEN_NOFOLLOW;
  if (sqlite3_open_v2(file.c_str(), &db_, flags, nullptr) != SQLITE_OK) return Status::Unreadable;
  sqlite3_db_config(db_, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
  sqlite3_db_config(db_, SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, nullptr);
  sqlite3_db_config(db_, SQLITE_DBCONFIG_ENABLE_TRIGGER, 0, nullptr);
  sqlite3_busy_handler(db_, &OnBusy, this);
  if (const Status status = Exec("PRAGMA synchronous = FULL"); status != Status::Fine) return status;
  if (!isNew) {
    // A hive whose making was cut short by a kill is empty again once SQLite
    // has rolled its journal back, which this first read does.
    Statement objects(db_, "SELECT count(*) FROM sqlite_schema");
    if (objects.Step() != SQLITE_ROW) return Status::Unreadable;
    isNew = objects.Int(0) == 0;
  }
  if (isNew) {
    // Nothing is stored in an empty file, and one this user may not write
    // stays empty; so does one that cannot be made now (a full disk, or
    // another copy still making it): nothing has been stored in it yet.
    if (sqlite3_db_readonly(db_, "main") != 0) return Status::NoKey;
    if (MakeHive() != Status::Fine) return Size(file) == 0 ? Status::NoKey : Status::Unreadable;
  }
  return CheckOnce(file);
}

// Two copies may find the same empty file: the first to get the write lock
// makes the hive, the second finds it made. A file that became something else
// meanwhile is not touched.
Status HiveDatabase::MakeHive() {
  // Takes effect only while the file is still empty.
  if (const Status status = Exec("PRAGMA encoding = 'UTF-16le'"); status != Status::Fine) return status;
  return Transaction([this] {
    Statement look(db_, "SELECT (SELECT count(*) FROM sqlite_schema), application_id FROM pragma_application_id");
    if (look.Step() != SQLITE_ROW) return StatusOf(look.rc());
    if (look.Int(0) != 0) return look.Int(1) == kApplicationId ? Status::Fine : Status::Unreadable;
    const std::string stamp = "PRAGMA application_id = " + std::to_string(kApplicationId) +
                              "; PRAGMA user_version = " + std::to_string(kSchemaVersion);
    const Status made = Exec(kSchema);
    return made != Status::Fine ? made : Exec(stamp.c_str());
  });
}

Status HiveDatabase::CheckOnce(const std::string& file) {
  {
    const std::lock_guard lock(checkedMutex);
    if (checked.count(file) != 0) return Status::Fine;
  }
  Statement check(db_, "PRAGMA quick_check");
  if (check.Step() != SQLITE_ROW || check.Text(0) != "ok") return Status::Unreadable;
  const std::lock_guard lock(checkedMutex);
  checked.insert(file);
  return Status::Fine;
}

// `work` in a write transaction, committed when it is Fine and rolled back
// otherwise: all of it lands or none of it.
Status HiveDatabase::Transaction(const std::function<Status()>& work) {
  Status status = Exec("BEGIN IMMEDIATE");
  if (status != Status::Fine) return status;
  status = work();
  if (status == Status::Fine) status = Exec("COMMIT");
  if (status != Status::Fine) Exec("ROLLBACK");
  return status;
}

Status HiveDatabase::FindKey(const char* root, const Bytes& fold, const Bytes& path, bool canCreate,
                             std::int64_t& key) {
  const auto lookUp = [&](bool& found) {
    Statement select(db_, "SELECT id FROM hive_key WHERE root = ?1 AND fold = ?2");
    found = select.Bind(1, root).Bind(2, fold).Step() == SQLITE_ROW;
    if (found) key = select.Int(0);
    return StatusOf(select.rc());
  };
  bool found = false;
  // Reading first keeps an ordinary open free of any write.
  Status status = lookUp(found);
  if (status == Status::Fine && !found && canCreate && sqlite3_db_readonly(db_, "main") == 0) {
    status = Transaction([&] {
      Statement insert(db_, "INSERT INTO hive_key(root, path, fold) VALUES(?1, ?2, ?3) ON CONFLICT DO NOTHING");
      return StatusOf(insert.Bind(1, root).Bind(2, path).Bind(3, fold).Step());
    });
    if (status == Status::Fine) status = lookUp(found);
  }
  if (status != Status::Fine) return status;
  return found ? Status::Fine : Status::NoKey;
}

Status HiveDatabase::Read(std::int64_t key, const Bytes& fold, std::optional<Value>& value) {
  value.reset();
  Statement select(db_, "SELECT type, data FROM hive_value WHERE key = ?1 AND fold = ?2");
  if (select.Bind(1, key).Bind(2, fold).Step() == SQLITE_ROW) {
    value = Value{static_cast<std::uint32_t>(select.Int(0)), select.Blob(1)};
  }
  return StatusOf(select.rc());
}

Status HiveDatabase::Write(std::int64_t key, const Bytes& fold, const Bytes& name, const Value& value,
                           std::chrono::milliseconds budget) {
  deadline_ = Clock::now() + budget;
  // A hive in WAL mode goes back to rollback mode; while another copy has it
  // open that cannot be done, and the save goes into the log instead.
  bool wal = false;
  {
    Statement mode(db_, "PRAGMA journal_mode");
    wal = mode.Step() == SQLITE_ROW && mode.Text(0) == "wal";
  }
  if (wal) Exec("PRAGMA journal_mode = DELETE");
  return Transaction([&] {
    Statement upsert(db_,
                     "INSERT INTO hive_value(key, fold, name, type, data) VALUES(?1, ?2, ?3, ?4, ?5) "
                     "ON CONFLICT(key, fold) DO UPDATE SET type = excluded.type, data = excluded.data");
    return StatusOf(upsert.Bind(1, key)
                        .Bind(2, fold)
                        .Bind(3, name)
                        .Bind(4, static_cast<std::int64_t>(value.type))
                        .Bind(5, value.data)
                        .Step());
  });
}

}  // namespace selvora::registry
