// One operation's connection to the emulated hive, and its transactions.
//
// Open decides whether and how the file may be opened (hive_open.cpp): the
// path is checked (hive_path.h), then the file, its journal and its log
// (hive_files.h), and only a sound hive of ours, or an empty file to be made
// into one, is opened for writing. A hive this user may read but not write is
// read from the database file alone, through a connection that can neither
// write nor create anything.
//
// Every change is one transaction in WAL mode that also renews the hive's
// stamp (hive_schema.h), so a crash leaves either the old or the new data.
// Close folds the log back into the database, so a closed hive has no log that
// could be damaged. Every step waits at most its budget (hive_vfs.h) and
// returns its HiveStatus; the connection remembers no error.
//
// It knows keys and values only as ids and bytes; names, folding and the
// registry's rules are the accessor's (hive_registry.h).
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "hive_schema.h"
#include "hive_sqlite.h"
#include "hive_vfs.h"

namespace selvora::registry {

class HiveConnection {
 public:
  using Bytes = std::vector<unsigned char>;

  HiveConnection() = default;
  ~HiveConnection() { Close(); }
  HiveConnection(const HiveConnection&) = delete;
  HiveConnection& operator=(const HiveConnection&) = delete;

  // Opens the hive in `file`, making it when the file is new and canCreate is
  // set. Without mayWrite the hive is only read. Loads SQLite the first time.
  HiveStatus Open(const std::filesystem::path& file, bool mayWrite, bool canCreate);

  // The id of the key (root, folded path), created with its first spelling
  // when missing and canCreate is set. NotSound when there is no such key.
  HiveStatus OpenKey(const char* root, const Bytes& fold, const Bytes& path, bool canCreate, sqlite3_int64& key);

  struct Value {
    std::uint32_t type = 0;
    Bytes data;
  };
  // The value of that folded name; Fine and nothing when there is none.
  HiveStatus Read(sqlite3_int64 key, const Bytes& fold, std::optional<Value>& value);
  // Creates or replaces the value in one transaction; the name's spelling is
  // kept from its first write.
  HiveStatus Write(sqlite3_int64 key, const Bytes& fold, const Bytes& name, const Value& value);

  bool Writable() const { return conn_.get() != nullptr && !readOnly_; }

  // Folds the log when a key was open, then closes. Safe to call twice.
  void Close();

 private:
  // How long one step may wait for another copy of the program. A month pick
  // opens and reads; a user tolerates a short pause there, not seconds. A
  // save gets a little more, the fold at the end less (it is only tidying up:
  // when it cannot be done now, a later operation does it).
  static constexpr std::chrono::milliseconds kOpenAndReadBudget{400};
  static constexpr std::chrono::milliseconds kWriteBudget{1000};
  static constexpr std::chrono::milliseconds kFoldBudget{200};

  HiveStatus OpenReadOnly();
  HiveStatus RollBackJournal();
  HiveStatus Connect();
  HiveStatus CheckWhole();
  HiveStatus CreateSchema();
  HiveStatus IsEmptyDatabase(bool& empty);
  HiveStatus SwitchToWal();
  HiveStatus EnsureWal();
  HiveStatus Stamp();
  HiveStatus Committed(const std::function<HiveStatus()>& work);
  HiveStatus InOneTransaction(const std::function<HiveStatus()>& work);
  void WaitAtMost(std::chrono::milliseconds budget);

  std::string real_;  // the file SQLite opens, links resolved
  std::optional<BoundedWaits> waits_;  // outlives conn_, opened through it
  Connection conn_;
  bool readOnly_ = false;
  bool keyOpened_ = false;
  bool wrote_ = false;    // this connection changed the hive
  bool oldView_ = false;  // the forecast view still has its earlier form
};

}  // namespace selvora::registry
