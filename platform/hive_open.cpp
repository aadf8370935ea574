// How HiveConnection::Open decides whether and how a hive file may be
// opened. Each check returns at once with its own verdict.
#include "hive_connection.h"
#include "hive_files.h"
#include "hive_path.h"

namespace selvora::registry {

HiveStatus HiveConnection::Open(const std::filesystem::path& file, bool mayWrite, bool canCreate) {
  Close();
  // Every hive needs SQLite, loaded here the first time: without it (a broken
  // installation) the hive cannot be reached, a month pick says so, and
  // nothing is created for it.
  if (!LoadSqlite()) return HiveStatus::Unreachable;
  const HivePath path = PrepareHivePath(file, canCreate && mayWrite);
  if ((path.verdict == PathVerdict::NoRights || (path.verdict == PathVerdict::Ours && !mayWrite)) &&
      !path.real.empty()) {
    real_ = path.real;
    return OpenReadOnly();
  }
  if (path.verdict != PathVerdict::Ours) {
    return path.verdict == PathVerdict::Failed ? HiveStatus::Unreachable : HiveStatus::NotSound;
  }
  real_ = path.real;
  waits_.emplace();
  WaitAtMost(kOpenAndReadBudget);

  // The check reads without a lock, so it may catch a page that another copy
  // is writing back at this very moment; a second look settles that.
  Recognised judged = Recognise(real_);
  for (int retry = 0; judged.contents == Contents::Foreign && retry < 2; ++retry) {
    Sqlite().sleep(2);
    judged = Recognise(real_);
  }
  if (judged.contents == Contents::Unreachable) return HiveStatus::Unreachable;

  std::uint32_t pageSize = 0;
  const bool headerOurs = DatabaseHeaderIsOurs(real_, pageSize);
  // Our hive is kept in WAL mode, but a tool may have switched it to a
  // rollback journal and been killed while writing. SQLite plays such a
  // journal back at the next open; that is allowed only when the journal
  // shows it was written against our hive. Any other journal is left alone,
  // and with it the file. Beside a file that holds nothing yet the journal is
  // that of another copy making the hive (its switch to WAL writes the first
  // page through one), which SQLite settles as usual.
  switch (judged.contents == Contents::Blank ? Journal::None : JudgeJournal(real_ + "-journal", pageSize)) {
    case Journal::None:
      break;
    case Journal::Ours: {
      if (!headerOurs) return HiveStatus::NotSound;
      if (const HiveStatus status = RollBackJournal(); status != HiveStatus::Fine) return status;
      judged = Recognise(real_);
      if (judged.contents == Contents::Unreachable) return HiveStatus::Unreachable;
      if (judged.contents == Contents::Blank) return HiveStatus::NotSound;
      break;
    }
    case Journal::Foreign:
      return HiveStatus::NotSound;
    case Journal::Unreadable:
      return HiveStatus::Unreachable;
  }

  // The database file alone can look damaged while another copy is halfway
  // through folding the log into it (stopped there, or killed): the log then
  // still holds the pages not yet written back, and the connection that sees
  // the log reads the hive whole. So a file whose header is ours and that has
  // a log beside it is judged through that connection, never taken for
  // "nothing stored".
  const bool ourHeaderWithALog = judged.contents == Contents::Foreign && headerOurs && SizeOf(real_ + "-wal") > 0;
  if (judged.contents == Contents::Foreign && !ourHeaderWithALog) return HiveStatus::NotSound;
  if (judged.contents == Contents::Blank && !canCreate) return HiveStatus::NotSound;  // nothing stored, nothing to make
  if (const HiveStatus status = CheckLog(real_); status != HiveStatus::Fine) return status;
  if (const HiveStatus status = Connect(); status != HiveStatus::Fine) return status;

  if (judged.contents == Contents::Hive || ourHeaderWithALog) {
    if (const HiveStatus status = CheckWhole(); status != HiveStatus::Fine) return status;
    // A log that holds transactions of another hive (copied over ours)
    // shows that hive's identity; one of ours shows ours. A hive written
    // only by an earlier version has no identity yet and cannot be checked.
    if (judged.identity.empty()) return HiveStatus::Fine;
    std::string seen;
    const HiveStatus status = QueryText(conn_.get(), kIdentityQuery, seen);
    if (status != HiveStatus::Fine) return status;
    return seen == judged.identity ? HiveStatus::Fine : HiveStatus::NotSound;
  }
  const HiveStatus made = CreateSchema();
  // A hive that could not be made held nothing, and a load finds nothing;
  // unless its log holds something: then another copy made the hive and
  // saved into it just now, and could not be reached.
  if (made != HiveStatus::Fine && SizeOf(real_ + "-wal") <= 0) return HiveStatus::NotSound;
  return made;
}

// A hive that may be read but not written: the database file alone, judged
// as Open judges it and then fully checked, through a connection that takes
// no lock and can neither write nor create anything. A log or a hot journal
// beside it would have to be folded or rolled back, which needs the right to
// write: then the hive is there but cannot be read now, and a read says so
// instead of finding nothing.
HiveStatus HiveConnection::OpenReadOnly() {
  const Recognised judged = Recognise(real_);
  if (judged.contents == Contents::Unreachable) return HiveStatus::Unreachable;
  if (judged.contents != Contents::Hive) return HiveStatus::NotSound;
  std::uint32_t pageSize = 0;
  if (!DatabaseHeaderIsOurs(real_, pageSize)) return HiveStatus::NotSound;
  switch (JudgeJournal(real_ + "-journal", pageSize)) {
    case Journal::None:
      break;
    case Journal::Foreign:
      return HiveStatus::NotSound;
    case Journal::Ours:
    case Journal::Unreadable:
      return HiveStatus::Unreachable;
  }
  if (SizeOf(real_ + "-wal") > 0) return HiveStatus::Unreachable;
  if (const int rc = conn_.Open(ImmutableUri(real_), SQLITE_OPEN_READONLY | SQLITE_OPEN_URI); rc != SQLITE_OK) {
    return StatusOf(rc);
  }
  readOnly_ = true;
  Distrust(conn_.get());
  return CheckWhole();
}

// Lets SQLite play back a hot journal of ours: the first read through a
// connection that may write does it, under an exclusive lock, exactly as
// after any crash in rollback mode. A journal that belongs to a writer still
// at work is not hot; SQLite then waits for it like for any lock.
HiveStatus HiveConnection::RollBackJournal() {
  HiveStatus status = Connect();
  sqlite3_int64 objects = -1;
  if (status == HiveStatus::Fine) status = QueryInt(conn_.get(), "SELECT count(*) FROM sqlite_schema", objects);
  conn_.Close();
  return status;
}

}  // namespace selvora::registry
