#include "hive_connection.h"

#include "hive_files.h"

namespace selvora::registry {

void HiveConnection::WaitAtMost(std::chrono::milliseconds budget) {
  if (waits_) waits_->WaitAtMost(budget);
}

// The connection that may write, distrusting the file until it has shown
// itself ours.
HiveStatus HiveConnection::Connect() {
  const int rc = conn_.Open(real_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOFOLLOW, waits_->VfsName());
  // A file that cannot be opened for writing after every check passed is not
  // one this user can keep a hive in.
  if (rc != SQLITE_OK) return (rc & 0xFF) == SQLITE_CANTOPEN ? HiveStatus::NotSound : StatusOf(rc);
  sqlite3* db = conn_.get();
  Distrust(db);
  // The log is folded by Close, at the end of an operation, not by SQLite
  // at every close of a connection.
  Sqlite().db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
  waits_->Install(db);
  // Commits are not flushed to the disk one by one; the fold at the end of
  // each save flushes the log and the database (docs/hive.md says what a
  // power cut can cost).
  return Exec(db, "PRAGMA synchronous = NORMAL");
}

HiveStatus HiveConnection::CheckWhole() {
  SchemaMatch schema = SchemaMatch::Other;
  const HiveStatus status = CheckWholeHive(conn_.get(), real_, schema);
  oldView_ = schema == SchemaMatch::OursOldView;
  return status;
}

// Switching to WAL needs the file to itself for a moment, and SQLite answers
// "busy" at once instead of waiting (two copies switching at the same time
// could wait for each other forever), so the waiting happens here, and only
// for "busy": any other failure (a full disk) ends it at once.
HiveStatus HiveConnection::SwitchToWal() {
  for (;;) {
    Statement st(conn_.get(), "PRAGMA journal_mode = WAL");
    const int rc = st ? st.Step() : st.rc();
    if (rc == SQLITE_ROW) {
      const unsigned char* mode = Sqlite().column_text(st.get(), 0);
      return mode != nullptr && std::string(reinterpret_cast<const char*>(mode)) == "wal" ? HiveStatus::Fine
                                                                                          : HiveStatus::NotSound;
    }
    if ((rc & 0xFF) != SQLITE_BUSY || waits_->Expired()) return rc == SQLITE_DONE ? HiveStatus::NotSound : StatusOf(rc);
    Sqlite().sleep(2);
  }
}

// Before a write: a hive that another tool switched to a rollback journal
// goes back to WAL, within the write's wait.
HiveStatus HiveConnection::EnsureWal() {
  std::string mode;
  if (const HiveStatus status = QueryText(conn_.get(), "PRAGMA journal_mode", mode); status != HiveStatus::Fine) {
    return status;
  }
  return mode == "wal" ? HiveStatus::Fine : SwitchToWal();
}

HiveStatus HiveConnection::IsEmptyDatabase(bool& empty) {
  sqlite3_int64 objects = -1, applicationId = -1, userVersion = -1;
  for (const HiveStatus status : {QueryInt(conn_.get(), "SELECT count(*) FROM sqlite_schema", objects),
                                  QueryInt(conn_.get(), "PRAGMA application_id", applicationId),
                                  QueryInt(conn_.get(), "PRAGMA user_version", userVersion)}) {
    if (status != HiveStatus::Fine) return status;
  }
  empty = objects == 0 && applicationId == 0 && userVersion == 0;
  return HiveStatus::Fine;
}

// Only a new file, or one holding nothing but the first page that switching
// to WAL writes: a creation cut short by a kill, or one that another copy is
// in the middle of. The check is repeated inside the write transaction, so
// two copies starting at once create the schema once; a file that has become
// a hive meanwhile was made by another copy just now and is judged as one.
HiveStatus HiveConnection::CreateSchema() {
  sqlite3* db = conn_.get();
  sqlite3_int64 pages = -1;
  if (const HiveStatus status = QueryInt(db, "PRAGMA page_count", pages); status != HiveStatus::Fine) return status;
  bool empty = pages == 0;
  if (pages == 1) {
    if (const HiveStatus status = IsEmptyDatabase(empty); status != HiveStatus::Fine) return status;
  }
  if (!empty) return CheckWhole();
  std::string encoding;
  for (const HiveStatus status : {Exec(db, "PRAGMA encoding = 'UTF-16le'"), QueryText(db, "PRAGMA encoding", encoding)}) {
    if (status != HiveStatus::Fine) return status;
  }
  if (encoding != "UTF-16le") return HiveStatus::NotSound;
  if (const HiveStatus status = SwitchToWal(); status != HiveStatus::Fine) return status;
  const HiveStatus made = Committed([&] {
    HiveStatus status = IsEmptyDatabase(empty);
    if (status != HiveStatus::Fine || !empty) return status;
    for (const std::string& sql : {HiveSchema(), "PRAGMA application_id = " + std::to_string(kApplicationId),
                                   "PRAGMA user_version = " + std::to_string(kSchemaVersion)}) {
      if ((status = Exec(db, sql.c_str())) != HiveStatus::Fine) return status;
    }
    return Stamp();
  });
  return made != HiveStatus::Fine ? made : CheckWhole();
}

// Inside a write transaction: draws the hive's stamp anew, and its identity
// when it has none yet.
HiveStatus HiveConnection::Stamp() {
  sqlite3* db = conn_.get();
  Statement update(db, "UPDATE hive_key SET fold = randomblob(16) WHERE root = ?1");
  if (!update || !update.Bind(1, kIdentityRoot) || update.Step() != SQLITE_DONE) return StatusOf(update.rc());
  if (Sqlite().changes(db) > 0) return HiveStatus::Fine;
  Statement insert(db, "INSERT INTO hive_key(root, path, fold) VALUES(?1, randomblob(16), randomblob(16))");
  if (!insert || !insert.Bind(1, kIdentityRoot) || insert.Step() != SQLITE_DONE) return StatusOf(insert.rc());
  return HiveStatus::Fine;
}

// `work` in a write transaction, committed when it is Fine and rolled back
// otherwise: either all of it lands or nothing does.
HiveStatus HiveConnection::Committed(const std::function<HiveStatus()>& work) {
  sqlite3* db = conn_.get();
  HiveStatus status = Exec(db, "BEGIN IMMEDIATE");
  if (status != HiveStatus::Fine) return status;
  status = work();
  if (status == HiveStatus::Fine) status = Exec(db, "COMMIT");
  if (status != HiveStatus::Fine) {
    Exec(db, "ROLLBACK");
    return status;
  }
  wrote_ = true;
  return HiveStatus::Fine;
}

// Every change to the hive also renews its stamp, and puts the current
// forecast view in place of an earlier one, in the same transaction.
HiveStatus HiveConnection::InOneTransaction(const std::function<HiveStatus()>& work) {
  if (const HiveStatus status = EnsureWal(); status != HiveStatus::Fine) return status;
  const HiveStatus status = Committed([&] {
    HiveStatus done = work();
    if (done == HiveStatus::Fine && oldView_) done = ReplaceOldView(conn_.get());
    return done == HiveStatus::Fine ? Stamp() : done;
  });
  if (status == HiveStatus::Fine) oldView_ = false;
  return status;
}

HiveStatus HiveConnection::OpenKey(const char* root, const Bytes& fold, const Bytes& path, bool canCreate,
                                   sqlite3_int64& key) {
  const auto lookUp = [&](bool& found) {
    Statement select(conn_.get(), "SELECT id FROM hive_key WHERE root = ?1 AND fold = ?2");
    if (!select || !select.Bind(1, root) || !select.Bind(2, fold)) return StatusOf(select.rc());
    found = select.Step() == SQLITE_ROW;
    if (found) key = Sqlite().column_int64(select.get(), 0);
    return StatusOf(select.rc());
  };
  bool found = false;
  // Reading first keeps an ordinary open free of any write.
  HiveStatus status = lookUp(found);
  if (status == HiveStatus::Fine && !found && canCreate && !readOnly_) {
    status = InOneTransaction([&] {
      Statement insert(conn_.get(), "INSERT INTO hive_key(root, path, fold) VALUES(?1, ?2, ?3) ON CONFLICT DO NOTHING");
      if (insert && insert.Bind(1, root) && insert.Bind(2, path) && insert.Bind(3, fold)) insert.Step();
      return StatusOf(insert.rc());
    });
    if (status == HiveStatus::Fine) status = lookUp(found);
  }
  if (status != HiveStatus::Fine) return status;
  keyOpened_ = found;
  return found ? HiveStatus::Fine : HiveStatus::NotSound;
}

HiveStatus HiveConnection::Read(sqlite3_int64 key, const Bytes& fold, std::optional<Value>& value) {
  value.reset();
  WaitAtMost(kOpenAndReadBudget);
  Statement select(conn_.get(), "SELECT type, data FROM hive_value WHERE key = ?1 AND fold = ?2");
  if (!select || !select.Bind(1, key) || !select.Bind(2, fold)) return StatusOf(select.rc());
  if (select.Step() == SQLITE_ROW) {
    const auto* data = static_cast<const unsigned char*>(Sqlite().column_blob(select.get(), 1));
    const auto size = static_cast<std::size_t>(Sqlite().column_bytes(select.get(), 1));
    value = Value{static_cast<std::uint32_t>(Sqlite().column_int64(select.get(), 0)), Bytes(data, data + size)};
  }
  return StatusOf(select.rc());
}

HiveStatus HiveConnection::Write(sqlite3_int64 key, const Bytes& fold, const Bytes& name, const Value& value) {
  if (!Writable()) return HiveStatus::NotSound;
  WaitAtMost(kWriteBudget);
  return InOneTransaction([&] {
    Statement upsert(conn_.get(),
                     "INSERT INTO hive_value(key, fold, name, type, data) VALUES(?1, ?2, ?3, ?4, ?5) "
                     "ON CONFLICT(key, fold) DO UPDATE SET type = excluded.type, data = excluded.data");
    if (upsert && upsert.Bind(1, key) && upsert.Bind(2, fold) && upsert.Bind(3, name) &&
        upsert.Bind(4, static_cast<sqlite3_int64>(value.type)) && upsert.Bind(5, value.data)) {
      upsert.Step();
    }
    return StatusOf(upsert.rc());
  });
}

void HiveConnection::Close() {
  // Fold the log into the database: a closed hive then has no log that
  // could be damaged or swapped. When another copy is busy with the hive
  // this waits only briefly and leaves the fold to a later operation.
  bool folded = false;
  if (keyOpened_ && Writable() && SizeOf(real_ + "-wal") > 0) {
    WaitAtMost(kFoldBudget);
    folded =
        Sqlite().wal_checkpoint_v2(conn_.get(), nullptr, SQLITE_CHECKPOINT_TRUNCATE, nullptr, nullptr) == SQLITE_OK;
  }
  const bool changedByUs = keyOpened_ && (wrote_ || folded);
  conn_.Close();
  waits_.reset();
  readOnly_ = keyOpened_ = wrote_ = oldView_ = false;
  // A hive that was sound stays sound through our own changes.
  if (changedByUs) RememberSound(real_);
}

}  // namespace selvora::registry
