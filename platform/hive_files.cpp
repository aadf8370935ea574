#include "hive_files.h"

#include <sys/stat.h>

#include <algorithm>
#include <map>
#include <mutex>
#include <vector>

#include "hive_bytes.h"
#include "hive_log.h"

namespace selvora::registry {

namespace {

// What a file looks like on disk: identity, size and modification time.
struct Stamp {
  dev_t device = 0;
  ino_t inode = 0;
  off_t size = -1;
  std::int64_t modifiedNs = 0;
  bool operator==(const Stamp&) const = default;
};

Stamp StampOf(const std::string& file) {
  struct stat st {};
  if (::stat(file.c_str(), &st) != 0) return {};
  return {st.st_dev, st.st_ino, st.st_size,
          static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1'000'000'000 + st.st_mtim.tv_nsec};
}

// A hive: the database and its log.
struct HiveStamp {
  Stamp database, log;
  bool operator==(const HiveStamp&) const = default;
};

HiveStamp StampOfHive(const std::string& file) { return {StampOf(file), StampOf(file + "-wal")}; }

// The hives and logs that passed their check, as they looked then.
class Passed {
 public:
  static bool Hive(const std::string& file, const HiveStamp& now) { return Find(hives_, file, now); }
  static void RememberHive(const std::string& file, const HiveStamp& stamp) { Keep(hives_, file, stamp); }
  static bool Log(const std::string& file, const Stamp& now) { return Find(logs_, file, now); }
  static void RememberLog(const std::string& file, const Stamp& stamp) { Keep(logs_, file, stamp); }

 private:
  template <typename Map, typename Value>
  static bool Find(const Map& map, const std::string& file, const Value& now) {
    const std::lock_guard lock(mutex_);
    const auto it = map.find(file);
    return it != map.end() && it->second == now;
  }
  template <typename Map, typename Value>
  static void Keep(Map& map, const std::string& file, const Value& stamp) {
    const std::lock_guard lock(mutex_);
    map[file] = stamp;
  }
  static inline std::mutex mutex_;
  static inline std::map<std::string, HiveStamp> hives_;
  static inline std::map<std::string, Stamp> logs_;
};

Contents ContentsOf(HiveStatus status) {
  return status == HiveStatus::Unreachable ? Contents::Unreachable : Contents::Foreign;
}

constexpr std::size_t kDatabaseHeaderBytes = 100;

// The header fields this program sets, from the first 100 bytes of a page 1
// image (SQLite's file format, "The Database Header").
bool HeaderIsOurs(const unsigned char* header, std::uint32_t& pageSize) {
  static const unsigned char kMagic[] = "SQLite format 3";  // with its zero: 16 bytes
  const std::uint32_t raw = std::uint32_t{header[16]} << 8 | header[17];
  pageSize = raw == 1 ? 65536 : raw;
  return std::equal(kMagic, kMagic + 16, header) && Big32(header + 68) == static_cast<std::uint32_t>(kApplicationId) &&
         Big32(header + 60) == static_cast<std::uint32_t>(kSchemaVersion) && Big32(header + 56) == 2;
}

}  // namespace

off_t SizeOf(const std::string& file) {
  struct stat st {};
  return ::stat(file.c_str(), &st) == 0 ? st.st_size : -1;
}

Recognised Recognise(const std::string& file) {
  if (SizeOf(file) == 0) return {Contents::Blank, {}};
  Connection check;
  if (const int rc = check.Open(ImmutableUri(file), SQLITE_OPEN_READONLY | SQLITE_OPEN_URI); rc != SQLITE_OK) {
    return {ContentsOf(StatusOf(rc)), {}};
  }
  sqlite3_int64 applicationId = -1, userVersion = -1, pages = -1;
  std::string encoding;
  SchemaRows schema;
  for (const HiveStatus status :
       {QueryInt(check.get(), "PRAGMA application_id", applicationId),
        QueryInt(check.get(), "PRAGMA user_version", userVersion), QueryInt(check.get(), "PRAGMA page_count", pages),
        QueryText(check.get(), "PRAGMA encoding", encoding), ReadSchema(check.get(), schema)}) {
    if (status != HiveStatus::Fine) return {ContentsOf(status), {}};
  }
  if (applicationId == kApplicationId && userVersion == kSchemaVersion && encoding == "UTF-16le" &&
      MatchSchema(schema) != SchemaMatch::Other) {
    Recognised hive{Contents::Hive, {}};
    Statement identity(check.get(), kIdentityQuery);
    const int rc = identity ? identity.Step() : identity.rc();
    if (rc == SQLITE_ROW) {
      const unsigned char* text = Sqlite().column_text(identity.get(), 0);
      hive.identity = text != nullptr ? reinterpret_cast<const char*>(text) : "";
    } else if (rc != SQLITE_DONE) {
      return {ContentsOf(StatusOf(rc)), {}};
    }
    return hive;
  }
  if (applicationId == 0 && userVersion == 0 && schema.empty() && pages <= 1) return {Contents::Blank, {}};
  return {Contents::Foreign, {}};
}

bool DatabaseHeaderIsOurs(const std::string& file, std::uint32_t& pageSize) {
  const ReadOnlyFile opened(file.c_str());
  if (opened.fd() < 0) return false;
  unsigned char header[kDatabaseHeaderBytes];
  return ReadAt(opened.fd(), header, sizeof header, 0) == static_cast<long long>(sizeof header) &&
         HeaderIsOurs(header, pageSize);
}

// A journal is ours when the image of the first page it would restore is a
// header of ours with the hive's page size: SQLite journals the first page in
// every write transaction that changes the file's size or schema and at every
// commit, so a journal a killed writer of our hive left carries it. The
// records up to it must carry valid checksums, so SQLite really plays it back.
// A journal that restores nothing (its record count still 0: the writer died
// before the database was changed) is ours too; SQLite only removes it.
// Rollback journal layout: SQLite's file format, section "The Rollback
// Journal"; read record by record through one page-sized buffer.
Journal JudgeJournal(const std::string& file, std::uint32_t pageSize) {
  const ReadOnlyFile opened(file.c_str());
  if (opened.fd() < 0) return errno == ENOENT ? Journal::None : Journal::Unreadable;
  const int fd = opened.fd();
  struct stat st {};
  if (::fstat(fd, &st) != 0) return Journal::Unreadable;
  if (!S_ISREG(st.st_mode)) return Journal::Foreign;
  if (st.st_size == 0) return Journal::None;
  static const unsigned char kMagic[8] = {0xd9, 0xd5, 0x05, 0xf9, 0x20, 0xa1, 0x63, 0xd7};
  unsigned char header[28];
  const long long got = ReadAt(fd, header, sizeof header, 0);
  if (got < 0) return Journal::Unreadable;
  if (header[0] == 0) return Journal::None;  // SQLite never takes this for a hot journal
  if (got < static_cast<long long>(sizeof header) || !std::equal(kMagic, kMagic + 8, header)) return Journal::Foreign;
  const std::uint32_t records = Big32(header + 8), checksumStart = Big32(header + 12);
  const std::uint32_t sector = Big32(header + 20), journalPageSize = Big32(header + 24);
  if (journalPageSize != pageSize || sector < 32 || sector > 65536 || (sector & (sector - 1)) != 0) {
    return Journal::Foreign;
  }
  if (records == 0) return Journal::Ours;
  const std::size_t recordBytes = 4 + std::size_t{pageSize} + 4;
  const std::uint64_t available =
      (static_cast<std::uint64_t>(st.st_size) - std::min<std::uint64_t>(sector, st.st_size)) / recordBytes;
  const std::uint64_t count = records == 0xffffffff ? available : std::min<std::uint64_t>(records, available);
  std::vector<unsigned char> record(recordBytes);
  for (std::uint64_t i = 0; i < count; ++i) {
    if (ReadAt(fd, record.data(), recordBytes, static_cast<off_t>(sector + i * recordBytes)) !=
        static_cast<long long>(recordBytes)) {
      return Journal::Unreadable;
    }
    const unsigned char* page = record.data() + 4;
    std::uint32_t sum = checksumStart;
    for (std::size_t at = pageSize - 200; at > 0 && at < pageSize; at -= 200) sum += page[at];
    if (sum != Big32(page + pageSize)) return Journal::Foreign;  // SQLite would stop before the first page
    std::uint32_t imagePageSize = 0;
    if (Big32(record.data()) == 1) {
      return HeaderIsOurs(page, imagePageSize) && imagePageSize == pageSize ? Journal::Ours : Journal::Foreign;
    }
  }
  return Journal::Foreign;
}

// A long log that could not be folded (another program keeps reading the
// hive) is read once, not at every month pick.
HiveStatus CheckLog(const std::string& hiveFile) {
  const std::string log = hiveFile + "-wal";
  const Stamp stamp = StampOf(log);
  if (stamp.size <= 0 || Passed::Log(hiveFile, stamp)) return HiveStatus::Fine;
  switch (CheckLogFile(log)) {
    case LogVerdict::Sound:
      if (StampOf(log) == stamp) Passed::RememberLog(hiveFile, stamp);
      return HiveStatus::Fine;
    case LogVerdict::Damaged:
      return HiveStatus::NotSound;
    case LogVerdict::Unreadable:
      return HiveStatus::Unreachable;
  }
  return HiveStatus::NotSound;
}

HiveStatus CheckWholeHive(sqlite3* db, const std::string& hiveFile, SchemaMatch& schema) {
  sqlite3_int64 applicationId = -1, userVersion = -1;
  SchemaRows rows;
  for (const HiveStatus status : {QueryInt(db, "PRAGMA application_id", applicationId),
                                  QueryInt(db, "PRAGMA user_version", userVersion), ReadSchema(db, rows)}) {
    if (status != HiveStatus::Fine) return status;
  }
  schema = MatchSchema(rows);
  if (applicationId != kApplicationId || userVersion != kSchemaVersion || schema == SchemaMatch::Other) {
    return HiveStatus::NotSound;
  }
  const HiveStamp before = StampOfHive(hiveFile);
  if (Passed::Hive(hiveFile, before)) return HiveStatus::Fine;
  std::string verdict;
  if (const HiveStatus status = QueryText(db, "PRAGMA quick_check", verdict); status != HiveStatus::Fine) return status;
  if (verdict != "ok") return HiveStatus::NotSound;
  Passed::RememberHive(hiveFile, before);
  return HiveStatus::Fine;
}

void RememberSound(const std::string& hiveFile) { Passed::RememberHive(hiveFile, StampOfHive(hiveFile)); }

}  // namespace selvora::registry
