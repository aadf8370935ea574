// What the reliability tests need beside the store: a look into a hive file
// with plain SQLite (integrity, value count, where a table's pages are), a
// hash of a file's bytes, and child processes that save while the test
// watches, waits for them or kills them.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "TRegistry.h"
#include "forecast_store.h"
#include "support/files.h"
#include "support/sqlite_file.h"
#include "support/test_hive.h"
#include "text.h"

namespace selvora::reliability {

using testing::HashOfFile;
using testing::QueryText;
using testing::ReadBytes;
using testing::RunSql;
using testing::StoreOn;
using testing::WriteBytes;

// "ok", or SQLite's complaints one per line. Opens the file for writing, so a
// hot journal left behind by a killed process is rolled back first, as the
// program's next open would do.
std::string IntegrityCheck(const std::filesystem::path& hive);

// Adds REG_SZ values to the one key of a hive the program made, all in one
// transaction: the fast way to a hive of thousands of forecasts.
void AddForecasts(const std::filesystem::path& hive, const std::vector<std::pair<Text, Text>>& nameAndForecast);

// Number of values in the hive, over all keys; -1 when it cannot be read.
long long ValueCount(const std::filesystem::path& hive);

// Page numbers of one table or index, by SQLite's page type ("leaf",
// "internal", "overflow"), in page order.
std::vector<std::uint32_t> PagesOf(const std::filesystem::path& hive, const std::string& btree,
                                   const std::string& pageType);
std::uint32_t PageSize(const std::filesystem::path& hive);

// A forecast string (digits 0..8, 18 long) that encodes seed, so tests can
// tell every written value apart.
Text ForecastFor(std::uint64_t seed);

// Children started with the same gate wait until the test opens it, so they
// begin at the same moment.
class ChildGate {
 public:
  ChildGate();
  ~ChildGate();
  ChildGate(const ChildGate&) = delete;
  ChildGate& operator=(const ChildGate&) = delete;
  void Open();
  // In a child: blocks until the test opens the gate.
  void PassInChild() const;

 private:
  int fds_[2];
};

// A child process running body. It exits 0 when body returns normally and 1
// (after printing what went wrong) when it throws; it never returns into the
// test.
pid_t StartChild(const std::function<void()>& body, const ChildGate* gate = nullptr);

// A second process that opens the hive with plain SQLite, runs `sql` and
// then keeps its connection, with whatever locks that took, until the
// holder is destroyed: another program holding the hive while the test's
// store works on it.
class HiveHolder {
 public:
  HiveHolder(const std::filesystem::path& hive, std::string sql);
  ~HiveHolder();
  HiveHolder(const HiveHolder&) = delete;
  HiveHolder& operator=(const HiveHolder&) = delete;
  // False when the child could not run the SQL (it has exited then).
  bool Holding() const { return holding_; }

 private:
  pid_t child_ = -1;
  int release_[2] = {-1, -1};
  bool holding_ = false;
};

// waitpid's status, for EXPECT messages: "exited 0", "killed by signal 9".
struct ChildEnd {
  bool exited;
  int code;  // exit code, or the signal
  std::string Describe() const;
};
ChildEnd WaitForChild(pid_t pid);

}  // namespace selvora::reliability
