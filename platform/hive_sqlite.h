// Owners of SQLite's handles for the emulated hive, and what a failed step
// means for it.
//
// Every step on the hive returns a HiveStatus where it fails, and its caller
// passes it on or decides: nothing is noted on the side to be read later.
// These wrappers close and finalize on every path; they know nothing of the
// hive's schema or files.
#pragma once

#include <string>
#include <vector>

#include "sqlite_library.h"

namespace selvora::registry {

enum class HiveStatus {
  Fine,
  NotSound,     // no hive, or a file that is not a sound hive of ours:
                // nothing is stored there and nothing may be written
  Unreachable,  // may well be a sound hive holding forecasts, but could not
                // be read now (busy past the wait, a failing disk, no
                // memory): a read must say so, never find nothing
};

// The status for an SQLite result: SQLITE_OK, SQLITE_ROW and SQLITE_DONE are
// Fine; being busy, locked, out of memory or disk, an I/O error, a file that
// cannot be opened and an interrupt are Unreachable; anything else (not a
// database, damaged, a constraint) is NotSound.
HiveStatus StatusOf(int rc);

// One prepared statement, finalized on every path. The last result (of the
// preparation, a bind or the step) stays available, so a caller can tell
// "no row" from "could not read".
class Statement {
 public:
  Statement(sqlite3* db, const char* sql);
  ~Statement();
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;

  explicit operator bool() const { return stmt_ != nullptr; }
  sqlite3_stmt* get() const { return stmt_; }
  int rc() const { return rc_; }

  // An empty blob is still a value, not SQL NULL (a REG_BINARY may be empty).
  bool Bind(int index, const std::vector<unsigned char>& blob);
  bool Bind(int index, sqlite3_int64 value);
  bool Bind(int index, const char* text);  // static text
  int Step();

 private:
  sqlite3_stmt* stmt_ = nullptr;
  int rc_ = 0;
};

// A connection, closed on every path; only after LoadSqlite() succeeded.
class Connection {
 public:
  Connection() = default;
  ~Connection() { Close(); }
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;

  // SQLite's result; the connection stays closed when it is not SQLITE_OK.
  int Open(const std::string& name, int flags, const char* vfs = nullptr);
  void Close();
  sqlite3* get() const { return db_; }

 private:
  sqlite3* db_ = nullptr;
};

HiveStatus Exec(sqlite3* db, const char* sql);
// The first column of the first row; a query that finds no row is NotSound.
HiveStatus QueryInt(sqlite3* db, const char* sql, sqlite3_int64& value);
HiveStatus QueryText(sqlite3* db, const char* sql, std::string& value);

// A URI that opens the file without any lock, journal or log: SQLite then
// reads the database file alone and can neither write nor create anything.
std::string ImmutableUri(const std::string& file);

// Settings for a connection to a file that has not yet shown itself ours:
// no trigger fires, the schema is not trusted, and defensive mode forbids
// writes to SQLite's own structures.
void Distrust(sqlite3* db);

}  // namespace selvora::registry
