// One operation's connection to a hive file, and its reads and writes.
//
// It rests on SQLite's own guarantees and adds none of its own: every change
// is one transaction (BEGIN IMMEDIATE ... COMMIT) in the rollback-journal
// mode with synchronous = FULL, so a save that returns is on the disk and a
// kill or crash leaves the old data or the new (SQLite plays back the hot
// journal at the next open). Two copies of the program take turns through
// SQLite's locks; every wait for one ends at the operation's deadline (the
// busy handler), and in this mode SQLite waits nowhere else. A hive left in
// WAL mode (by an earlier version, or by a tool) is read as it is and put
// back into rollback mode before its next write, when no other copy has it
// open.
//
// The file is opened without following a link, in defensive mode, with an
// untrusted schema and with triggers off, so nothing planted in it runs. The
// first open of a file in this process runs PRAGMA quick_check; a file that
// passed is not checked again by this process, one that failed is checked
// again at its next open. Only the tables are relied on: another index, a
// view, sqlite_stat1 or a changed view hide nothing.
//
// It knows keys and values as ids and bytes; names and the registry's rules
// are the accessor's (hive_registry.h). It does not look at the file before
// SQLite does (hive_file.h).
#pragma once

#include <sqlite3.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace selvora::registry {

class HiveDatabase {
 public:
  using Bytes = std::vector<unsigned char>;
  using Clock = std::chrono::steady_clock;

  enum class Status {
    Fine,
    NoKey,       // nothing of that name is stored, and it cannot be made
    Unreadable,  // the hive is there but could not be read now or is not
                 // sound (busy past the deadline, damaged, not our tables,
                 // a disk error): a read says so, never "nothing stored"
  };

  HiveDatabase() = default;
  ~HiveDatabase();
  HiveDatabase(const HiveDatabase&) = delete;
  HiveDatabase& operator=(const HiveDatabase&) = delete;

  // Opens the file (ours, or empty: then made into a hive when mayWrite and
  // the file may be written) and checks it; every wait ends `budget` from now.
  Status Open(const std::string& file, bool mayWrite, bool isNew, std::chrono::milliseconds budget);

  // The id of the key (root, folded path), created with its first spelling
  // when missing and canCreate is set. NoKey when there is no such key.
  Status FindKey(const char* root, const Bytes& fold, const Bytes& path, bool canCreate, std::int64_t& key);

  struct Value {
    std::uint32_t type = 0;
    Bytes data;
  };
  // The value of that folded name; Fine and nothing when there is none.
  Status Read(std::int64_t key, const Bytes& fold, std::optional<Value>& value);
  // Creates or replaces the value in one transaction; the name keeps the
  // spelling of its first write. Waits at most `budget`.
  Status Write(std::int64_t key, const Bytes& fold, const Bytes& name, const Value& value,
               std::chrono::milliseconds budget);

 private:
  static int OnBusy(void* self, int count);
  Status Exec(const char* sql);
  Status Transaction(const std::function<Status()>& work);
  Status MakeHive();
  Status CheckOnce(const std::string& file);

  sqlite3* db_ = nullptr;
  Clock::time_point deadline_{};
};

}  // namespace selvora::registry
