// Plain SQLite on a hive file, for tests that prepare or inspect a hive
// behind the program's back (the program itself only goes through
// TRegistry). Every failure throws std::runtime_error with SQLite's message.
#pragma once

#include <sqlite3.h>

#include <filesystem>
#include <string>
#include <vector>

namespace selvora::testing {

class SqliteFile {
 public:
  // Waits up to 5 s for other connections, as a patient tool would.
  SqliteFile(const std::filesystem::path& file, int flags);
  ~SqliteFile();
  SqliteFile(const SqliteFile&) = delete;
  SqliteFile& operator=(const SqliteFile&) = delete;

  sqlite3* get() const { return db_; }
  void Exec(const std::string& sql) const;
  // First column of the first row ("" or -1 when there is none).
  std::string Text(const std::string& sql) const;
  long long Int(const std::string& sql) const;
  // Binds blobs to ?1, ?2, ... and steps once.
  void Run(const std::string& sql, const std::vector<std::vector<unsigned char>>& blobs) const;

 private:
  sqlite3* db_ = nullptr;
};

class SqliteStatement {
 public:
  SqliteStatement(const SqliteFile& db, const std::string& sql);
  ~SqliteStatement();
  SqliteStatement(const SqliteStatement&) = delete;
  SqliteStatement& operator=(const SqliteStatement&) = delete;
  sqlite3_stmt* get() const { return st_; }
  bool Row();  // steps; false at the end, throws on an error

 private:
  sqlite3* db_;
  sqlite3_stmt* st_ = nullptr;
};

// Runs SQL on the file (created when missing).
void RunSql(const std::filesystem::path& file, const std::string& sql);
// First column of the first row as text ("" when there is none).
std::string QueryText(const std::filesystem::path& file, const std::string& sql);

}  // namespace selvora::testing
