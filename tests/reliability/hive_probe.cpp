/*
 * Gives the reliability tests their view of a hive file and their child processes. The hive
 * functions each open a connection of their own, so they see what is in the file, not what a store
 * under test remembers. Children are forked, run a function and leave through _exit; pipes are the
 * only signalling between them and the test, and closing the last write end is what wakes a
 * waiting reader. Each started child has to be collected with WaitForChild, which HiveHolder does
 * in its destructor.
 */
#include "hive_probe.h"

#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <exception>
#include <stdexcept>

#include "registry_common.h"
#include "registry_fold.h"

namespace selvora::reliability {

using testing::SqliteFile;
using testing::SqliteStatement;

std::string IntegrityCheck(const std::filesystem::path& hive) {
  try {
    const SqliteFile db(hive, SQLITE_OPEN_READWRITE);
    SqliteStatement st(db, "PRAGMA integrity_check");
    std::string report;
    while (st.Row()) {
      if (!report.empty()) report += '\n';
      report += reinterpret_cast<const char*>(sqlite3_column_text(st.get(), 0));
    }
    return report;
  } catch (const std::exception& e) {
    // A hive that cannot be opened or checked yields the error text, so a comparison with "ok"
    // fails and shows the reason.
    return e.what();
  }
}

namespace {

void InsertForecasts(const SqliteFile& db, const std::vector<std::pair<Text, Text>>& nameAndForecast) {
  db.Exec("BEGIN");
  for (const auto& [name, forecast] : nameAndForecast) {
    db.Run(
        "INSERT INTO hive_value(key, fold, name, type, data) VALUES((SELECT id FROM hive_key WHERE root = "
        "'HKEY_LOCAL_MACHINE'), ?1, ?2, 1, ?3)",
        {registry::EncodeText(registry::Fold(name), false), registry::EncodeText(name, false),
         registry::EncodeText(forecast, true)});
  }
  db.Exec("COMMIT");
}

}  // namespace

void AddForecasts(const std::filesystem::path& hive, const std::vector<std::pair<Text, Text>>& nameAndForecast) {
  // The temporary connection lives until the call has returned, so it outlasts the whole
  // transaction.
  InsertForecasts(SqliteFile(hive, SQLITE_OPEN_READWRITE), nameAndForecast);
}

long long ValueCount(const std::filesystem::path& hive) {
  try {
    return SqliteFile(hive, SQLITE_OPEN_READONLY).Int("SELECT count(*) FROM hive_value");
  } catch (const std::exception&) {
    return -1;
  }
}

std::vector<std::uint32_t> PagesOf(const std::filesystem::path& hive, const std::string& btree,
                                   const std::string& pageType) {
  const SqliteFile db(hive, SQLITE_OPEN_READONLY);
  // dbstat is a virtual table that SQLite offers only when built with it.
  SqliteStatement st(db, "SELECT pageno FROM dbstat WHERE name = ?1 AND pagetype = ?2 ORDER BY pageno");
  sqlite3_bind_text(st.get(), 1, btree.c_str(), -1, SQLITE_TRANSIENT);
  sqlite3_bind_text(st.get(), 2, pageType.c_str(), -1, SQLITE_TRANSIENT);
  std::vector<std::uint32_t> pages;
  while (st.Row()) pages.push_back(static_cast<std::uint32_t>(sqlite3_column_int64(st.get(), 0)));
  return pages;
}

std::uint32_t PageSize(const std::filesystem::path& hive) {
  return static_cast<std::uint32_t>(SqliteFile(hive, SQLITE_OPEN_READONLY).Int("PRAGMA page_size"));
}

// Writes seed in base 9, last digit first, padded with zeros: 100 gives 1, 2, 1 from the right, so
// the string ends in 121. Seeds from 9^18 up repeat earlier strings.
Text ForecastFor(std::uint64_t seed) {
  Text forecast(18, u'0');
  for (auto it = forecast.rbegin(); it != forecast.rend(); ++it, seed /= 9) {
    *it = static_cast<char16_t>(u'0' + seed % 9);
  }
  return forecast;
}

ChildGate::ChildGate() {
  if (pipe(fds_) != 0) throw std::runtime_error("pipe failed");
}

ChildGate::~ChildGate() {
  close(fds_[0]);
  if (fds_[1] >= 0) close(fds_[1]);
}

void ChildGate::Open() {
  if (fds_[1] >= 0) close(fds_[1]);
  // The -1 keeps a second Open and the destructor from closing a descriptor number that may since
  // belong to something else.
  fds_[1] = -1;
}

void ChildGate::PassInChild() const {
  // The child's own copy of the write end would keep the gate shut forever.
  if (fds_[1] >= 0) close(fds_[1]);
  char c;
  while (read(fds_[0], &c, 1) < 0 && errno == EINTR) {
  }
}

pid_t StartChild(const std::function<void()>& body, const ChildGate* gate) {
  // Output still buffered at the fork would be copied into the child and printed twice.
  std::fflush(nullptr);
  const pid_t pid = fork();
  if (pid < 0) throw std::runtime_error("fork failed");
  if (pid > 0) return pid;
  int code = 0;
  try {
    if (gate != nullptr) gate->PassInChild();
    body();
  } catch (const std::exception& e) {
    std::fprintf(stderr, "child %d: %s\n", static_cast<int>(getpid()), e.what());
    code = 1;
  } catch (...) {
    code = 1;
  }
  std::fflush(nullptr);
  // Skips exit handlers and static destructors, which belong to the test process; hence the flush
  // by hand just before.
  _exit(code);
}

std::string ChildEnd::Describe() const {
  return exited ? "exited " + std::to_string(code) : "killed by signal " + std::to_string(code);
}

HiveHolder::HiveHolder(const std::filesystem::path& hive, std::string sql) {
  int ready[2];
  if (pipe(ready) != 0 || pipe(release_) != 0) throw std::runtime_error("pipe failed");
  child_ = StartChild([&] {
    close(ready[0]);
    // With its own write end open, the child would never see the end of file that releases it.
    close(release_[1]);
    const SqliteFile db(hive, SQLITE_OPEN_READWRITE);
    sqlite3_db_config(db.get(), SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    db.Exec(sql);
    const char yes = 'y';
    if (write(ready[1], &yes, 1) != 1) throw std::runtime_error("cannot report");
    char c;
    while (read(release_[0], &c, 1) < 0 && errno == EINTR) {
    }
  });
  // If the SQL fails, the child exits without writing; the read below then ends with c still 0,
  // but only because this copy of the write end is closed.
  close(ready[1]);
  close(release_[0]);
  char c = 0;
  while (read(ready[0], &c, 1) < 0 && errno == EINTR) {
  }
  close(ready[0]);
  holding_ = c == 'y';
}

HiveHolder::~HiveHolder() {
  // Must come before the wait: the child blocks in its read until this end closes.
  close(release_[1]);
  WaitForChild(child_);
}

ChildEnd WaitForChild(pid_t pid) {
  int status = 0;
  while (waitpid(pid, &status, 0) < 0) {
  }
  if (WIFEXITED(status)) return {true, WEXITSTATUS(status)};
  return {false, WIFSIGNALED(status) ? WTERMSIG(status) : -1};
}

}  // namespace selvora::reliability
