#include "hive_probe.h"

#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <exception>
#include <fstream>
#include <iterator>
#include <memory>
#include <stdexcept>

#include "registry_fold.h"

namespace selvora::reliability {
namespace {

using Db = std::unique_ptr<sqlite3, decltype(&sqlite3_close)>;
using Stmt = std::unique_ptr<sqlite3_stmt, decltype(&sqlite3_finalize)>;

Db Open(const std::filesystem::path& hive, int flags) {
  sqlite3* db = nullptr;
  const int rc = sqlite3_open_v2(hive.c_str(), &db, flags, nullptr);
  Db owned(db, &sqlite3_close);
  if (rc != SQLITE_OK) throw std::runtime_error("cannot open " + hive.string() + ": " + sqlite3_errstr(rc));
  sqlite3_busy_timeout(db, 5000);
  return owned;
}

Stmt Prepare(sqlite3* db, const char* sql) {
  sqlite3_stmt* st = nullptr;
  if (sqlite3_prepare_v2(db, sql, -1, &st, nullptr) != SQLITE_OK) {
    throw std::runtime_error(std::string(sql) + ": " + sqlite3_errmsg(db));
  }
  return Stmt(st, &sqlite3_finalize);
}

}  // namespace

ForecastStore StoreOn(const std::filesystem::path& hive) {
  return ForecastStore([hive] { return std::make_unique<TRegistry>(hive); });
}

std::string IntegrityCheck(const std::filesystem::path& hive) {
  try {
    Db db = Open(hive, SQLITE_OPEN_READWRITE);
    Stmt st = Prepare(db.get(), "PRAGMA integrity_check");
    std::string report;
    int rc;
    while ((rc = sqlite3_step(st.get())) == SQLITE_ROW) {
      if (!report.empty()) report += '\n';
      report += reinterpret_cast<const char*>(sqlite3_column_text(st.get(), 0));
    }
    if (rc != SQLITE_DONE) report += std::string(report.empty() ? "" : "\n") + sqlite3_errmsg(db.get());
    return report;
  } catch (const std::exception& e) {
    return e.what();
  }
}

void RunSql(const std::filesystem::path& hive, const char* sql) {
  Db db = Open(hive, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
  char* error = nullptr;
  if (sqlite3_exec(db.get(), sql, nullptr, nullptr, &error) != SQLITE_OK) {
    const std::string message = error != nullptr ? error : "unknown error";
    sqlite3_free(error);
    throw std::runtime_error(std::string(sql) + ": " + message);
  }
}

namespace {
std::string Utf16le(TextView text, bool withZero) {
  std::string bytes;
  for (const char16_t unit : text) {
    bytes += static_cast<char>(unit & 0xFF);
    bytes += static_cast<char>(unit >> 8);
  }
  if (withZero) bytes.append(2, '\0');
  return bytes;
}
}  // namespace

void AddForecasts(const std::filesystem::path& hive, const std::vector<std::pair<Text, Text>>& nameAndForecast) {
  Db db = Open(hive, SQLITE_OPEN_READWRITE);
  Stmt st = Prepare(db.get(),
                    "INSERT INTO hive_value(key, fold, name, type, data) "
                    "VALUES((SELECT id FROM hive_key), ?1, ?2, 1, ?3)");
  if (sqlite3_exec(db.get(), "BEGIN", nullptr, nullptr, nullptr) != SQLITE_OK) {
    throw std::runtime_error("BEGIN failed");
  }
  for (const auto& [name, forecast] : nameAndForecast) {
    const std::string fold = Utf16le(registry::Fold(name), false), spelt = Utf16le(name, false),
                      data = Utf16le(forecast, true);
    sqlite3_bind_blob(st.get(), 1, fold.data(), static_cast<int>(fold.size()), SQLITE_TRANSIENT);
    sqlite3_bind_blob(st.get(), 2, spelt.data(), static_cast<int>(spelt.size()), SQLITE_TRANSIENT);
    sqlite3_bind_blob(st.get(), 3, data.data(), static_cast<int>(data.size()), SQLITE_TRANSIENT);
    if (sqlite3_step(st.get()) != SQLITE_DONE) throw std::runtime_error(sqlite3_errmsg(db.get()));
    sqlite3_reset(st.get());
  }
  if (sqlite3_exec(db.get(), "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK) {
    throw std::runtime_error("COMMIT failed");
  }
}

std::string QueryText(const std::filesystem::path& hive, const char* sql) {
  Db db = Open(hive, SQLITE_OPEN_READONLY);
  Stmt st = Prepare(db.get(), sql);
  if (sqlite3_step(st.get()) != SQLITE_ROW || sqlite3_column_type(st.get(), 0) == SQLITE_NULL) return {};
  return reinterpret_cast<const char*>(sqlite3_column_text(st.get(), 0));
}

long long ValueCount(const std::filesystem::path& hive) {
  try {
    Db db = Open(hive, SQLITE_OPEN_READONLY);
    Stmt st = Prepare(db.get(), "SELECT count(*) FROM hive_value");
    return sqlite3_step(st.get()) == SQLITE_ROW ? sqlite3_column_int64(st.get(), 0) : -1;
  } catch (const std::exception&) {
    return -1;
  }
}

std::vector<std::uint32_t> PagesOf(const std::filesystem::path& hive, const std::string& btree,
                                   const std::string& pageType) {
  Db db = Open(hive, SQLITE_OPEN_READONLY);
  Stmt st = Prepare(db.get(), "SELECT pageno FROM dbstat WHERE name = ?1 AND pagetype = ?2 ORDER BY pageno");
  sqlite3_bind_text(st.get(), 1, btree.c_str(), -1, SQLITE_TRANSIENT);
  sqlite3_bind_text(st.get(), 2, pageType.c_str(), -1, SQLITE_TRANSIENT);
  std::vector<std::uint32_t> pages;
  while (sqlite3_step(st.get()) == SQLITE_ROW) {
    pages.push_back(static_cast<std::uint32_t>(sqlite3_column_int64(st.get(), 0)));
  }
  return pages;
}

std::uint32_t PageSize(const std::filesystem::path& hive) {
  Db db = Open(hive, SQLITE_OPEN_READONLY);
  Stmt st = Prepare(db.get(), "PRAGMA page_size");
  if (sqlite3_step(st.get()) != SQLITE_ROW) throw std::runtime_error("no page size");
  return static_cast<std::uint32_t>(sqlite3_column_int64(st.get(), 0));
}

std::string ReadBytes(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

void WriteBytes(const std::filesystem::path& file, const std::string& bytes) {
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out << bytes;
  if (!out.flush()) throw std::runtime_error("cannot write " + file.string());
}

std::uint64_t HashOfFile(const std::filesystem::path& file) {
  std::uint64_t hash = 0xcbf29ce484222325ULL;
  for (const char c : ReadBytes(file)) {
    hash ^= static_cast<unsigned char>(c);
    hash *= 0x100000001b3ULL;
  }
  return hash;
}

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
  _exit(code);
}

std::string ChildEnd::Describe() const {
  return exited ? "exited " + std::to_string(code) : "killed by signal " + std::to_string(code);
}

ChildEnd WaitForChild(pid_t pid) {
  int status = 0;
  while (waitpid(pid, &status, 0) < 0) {
  }
  if (WIFEXITED(status)) return {true, WEXITSTATUS(status)};
  return {false, WIFSIGNALED(status) ? WTERMSIG(status) : -1};
}

}  // namespace selvora::reliability
