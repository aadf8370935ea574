/*
 * Wraps a SQLite connection and its prepared statements so that failures become exceptions and
 * destructors release the handles. A query prepares a statement on the connection, steps it
 * through Row and then reads columns from the current row. A statement must be destroyed before
 * its SqliteFile, because sqlite3_close refuses to close a connection with unfinalized statements.
 */
#include "sqlite_file.h"

#include <stdexcept>

namespace selvora::testing {

SqliteFile::SqliteFile(const std::filesystem::path& file, int flags) {
  const int rc = sqlite3_open_v2(file.c_str(), &db_, flags, nullptr);
  if (rc != SQLITE_OK) {
    // A failed open usually still yields a handle, and the destructor does not run when the
    // constructor throws, so it is closed here.
    sqlite3_close(db_);
    throw std::runtime_error("cannot open " + file.string() + ": " + sqlite3_errstr(rc));
  }
  sqlite3_busy_timeout(db_, 5000);
}

SqliteFile::~SqliteFile() { sqlite3_close(db_); }

void SqliteFile::Exec(const std::string& sql) const {
  char* error = nullptr;
  if (sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, &error) != SQLITE_OK) {
    const std::string message = error != nullptr ? error : "unknown error";
    sqlite3_free(error);
    throw std::runtime_error(sql + ": " + message);
  }
}

std::string SqliteFile::Text(const std::string& sql) const {
  SqliteStatement st(*this, sql);
  // sqlite3_column_text returns a null pointer for an SQL NULL, and std::string cannot be built
  // from one.
  if (!st.Row() || sqlite3_column_type(st.get(), 0) == SQLITE_NULL) return {};
  return reinterpret_cast<const char*>(sqlite3_column_text(st.get(), 0));
}

long long SqliteFile::Int(const std::string& sql) const {
  SqliteStatement st(*this, sql);
  // An SQL NULL in the first row reads as 0, not as the -1 of an empty result.
  return st.Row() ? sqlite3_column_int64(st.get(), 0) : -1;
}

void SqliteFile::Run(const std::string& sql, const std::vector<std::vector<unsigned char>>& blobs) const {
  SqliteStatement st(*this, sql);
  for (std::size_t i = 0; i < blobs.size(); ++i) {
    // SQLite numbers parameters from 1, so blobs[0] binds to index 1.
    sqlite3_bind_blob64(st.get(), static_cast<int>(i + 1), blobs[i].data(), blobs[i].size(), SQLITE_TRANSIENT);
  }
  st.Row();
}

SqliteStatement::SqliteStatement(const SqliteFile& db, const std::string& sql) : db_(db.get()) {
  if (sqlite3_prepare_v2(db_, sql.c_str(), -1, &st_, nullptr) != SQLITE_OK) {
    throw std::runtime_error(sql + ": " + sqlite3_errmsg(db_));
  }
}

SqliteStatement::~SqliteStatement() { sqlite3_finalize(st_); }

bool SqliteStatement::Row() {
  const int rc = sqlite3_step(st_);
  if (rc == SQLITE_ROW) return true;
  if (rc == SQLITE_DONE) return false;
  throw std::runtime_error(std::string(sqlite3_sql(st_)) + ": " + sqlite3_errmsg(db_));
}

void RunSql(const std::filesystem::path& file, const std::string& sql) {
  SqliteFile(file, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE).Exec(sql);
}

std::string QueryText(const std::filesystem::path& file, const std::string& sql) {
  return SqliteFile(file, SQLITE_OPEN_READONLY).Text(sql);
}

}  // namespace selvora::testing
