/*
 * Wraps the SQLite calls reached through Sqlite() in owning objects and sorts their result codes
 * into three outcomes. A caller opens a Connection and passes its raw handle to Exec, the query
 * helpers or a Statement. QueryInt and QueryText share FirstRow, which prepares the verdict before
 * a column is read. Failures travel back as return values or stay in a Statement's rc_.
 */
#include "hive_sqlite.h"

namespace selvora::registry {

HiveStatus StatusOf(int rc) {
  // Connections are opened with extended result codes, whose low byte is the primary code: 266
  // (SQLITE_IOERR_READ) masks to 10, SQLITE_IOERR.
  switch (rc & 0xFF) {
    case SQLITE_OK:
    case SQLITE_ROW:
    case SQLITE_DONE:
      return HiveStatus::Fine;
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
    case SQLITE_IOERR:
    case SQLITE_NOMEM:
    case SQLITE_FULL:
    case SQLITE_PROTOCOL:
    case SQLITE_CANTOPEN:
    case SQLITE_INTERRUPT:
      return HiveStatus::Unreachable;
    default:
      return HiveStatus::NotSound;
  }
}

Statement::Statement(sqlite3* db, const char* sql) {
  rc_ = Sqlite().prepare_v2(db, sql, -1, &stmt_, nullptr);
  if (rc_ != SQLITE_OK) stmt_ = nullptr;
}

Statement::~Statement() {
  if (stmt_ != nullptr) Sqlite().finalize(stmt_);
}

bool Statement::Bind(int index, const std::vector<unsigned char>& blob) {
  // SQLite binds NULL for a null data pointer, which an empty vector may give, hence the zeroblob.
  // SQLITE_TRANSIENT makes SQLite copy the bytes, so the vector may go before Step.
  rc_ = blob.empty() ? Sqlite().bind_zeroblob(stmt_, index, 0)
                     : Sqlite().bind_blob64(stmt_, index, blob.data(), blob.size(), SQLITE_TRANSIENT);
  return rc_ == SQLITE_OK;
}

bool Statement::Bind(int index, sqlite3_int64 value) {
  return (rc_ = Sqlite().bind_int64(stmt_, index, value)) == SQLITE_OK;
}

bool Statement::Bind(int index, const char* text) {
  return (rc_ = Sqlite().bind_text(stmt_, index, text, -1, SQLITE_STATIC)) == SQLITE_OK;
}

int Statement::Step() { return rc_ = Sqlite().step(stmt_); }

int Connection::Open(const std::string& name, int flags, const char* vfs) {
  // Releases any earlier handle, which open_v2 would otherwise overwrite and leak.
  Close();
  // SQLite hands back a handle even when the open fails; it is closed too.
  const int rc = Sqlite().open_v2(name.c_str(), &db_, flags | SQLITE_OPEN_EXRESCODE | SQLITE_OPEN_NOMUTEX, vfs);
  if (rc != SQLITE_OK) Close();
  return rc;
}

void Connection::Close() {
  if (db_ != nullptr) Sqlite().close_v2(db_);
  db_ = nullptr;
}

HiveStatus Exec(sqlite3* db, const char* sql) { return StatusOf(Sqlite().exec(db, sql, nullptr, nullptr, nullptr)); }

namespace {

// The status of a query's first step: a row is Fine, no row NotSound.
HiveStatus FirstRow(Statement& st) {
  if (!st) return StatusOf(st.rc());
  // SQLITE_DONE must be caught here, because StatusOf would turn it into Fine and the callers
  // would read a column without a row.
  const int rc = st.Step();
  if (rc == SQLITE_ROW) return HiveStatus::Fine;
  return rc == SQLITE_DONE ? HiveStatus::NotSound : StatusOf(rc);
}

}  // namespace

HiveStatus QueryInt(sqlite3* db, const char* sql, sqlite3_int64& value) {
  Statement st(db, sql);
  const HiveStatus status = FirstRow(st);
  if (status == HiveStatus::Fine) value = Sqlite().column_int64(st.get(), 0);
  return status;
}

HiveStatus QueryText(sqlite3* db, const char* sql, std::string& value) {
  Statement st(db, sql);
  const HiveStatus status = FirstRow(st);
  if (status == HiveStatus::Fine) {
    const unsigned char* text = Sqlite().column_text(st.get(), 0);
    // Copied while st still lives, since finalizing it frees the text; SQL NULL becomes an empty
    // string.
    value = text != nullptr ? reinterpret_cast<const char*>(text) : "";
  }
  return status;
}

std::string ImmutableUri(const std::string& file) {
  static const char* const kHex = "0123456789ABCDEF";
  std::string uri = "file:";
  for (const unsigned char c : file) {
    // Escaping keeps '?', '#' and '%' in a file name from being read as URI syntax: '?' is 0x3F
    // and becomes "%3F".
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

void Distrust(sqlite3* db) {
  // These settings belong to the connection, not the file, so each newly opened handle needs them
  // again.
  Sqlite().db_config(db, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
  Sqlite().db_config(db, SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, nullptr);
  Sqlite().db_config(db, SQLITE_DBCONFIG_ENABLE_TRIGGER, 0, nullptr);
}

}  // namespace selvora::registry
