// Whether a hive file, its rollback journal and its write-ahead log are ours
// and sound, judged before SQLite may open the file for writing.
//
// SQLite trusts whatever lies beside a database: it plays back any hot
// journal of that name and reads any log of that name, and it reads a log
// only up to its first bad checksum without a word. These checks keep a file
// that is not a sound hive of ours from ever being changed, and nothing from
// being created beside it. They read; they never write, repair or remove.
//
// The full page check reads every page, which costs real time on a large
// hive, so a hive (and a log) that passed is remembered, process-wide, by
// the identity, size and modification time of its files, and looked at again
// only once they have changed in a way this process did not make itself.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <string>

#include "hive_schema.h"
#include "hive_sqlite.h"

namespace selvora::registry {

// The size of a file, or -1 when there is none.
off_t SizeOf(const std::string& file);

// What the database file alone holds, read through a connection that takes
// no lock and reads neither journal nor log: nothing is written and nothing
// is created, whatever the file is.
enum class Contents {
  Blank,        // empty, or cut short while it was being made (the switch
                // to WAL writes the first page before the schema is committed)
  Hive,         // ours
  Foreign,      // anything else, or caught while another copy wrote a page
  Unreachable,  // could not be read now
};
struct Recognised {
  Contents contents = Contents::Foreign;
  std::string identity;  // the hive's identity as the file holds it ("" for
                         // one written only by an early version)
};
Recognised Recognise(const std::string& file);

// The database file's own header (its first 100 bytes, read directly) as
// this program writes it: our application id and schema version, UTF-16le
// text. The one place a hive says it is ours that stays readable while
// another copy is halfway through writing pages back into the file (the first
// page is written whole). Hands back the page size.
bool DatabaseHeaderIsOurs(const std::string& file, std::uint32_t& pageSize);

// A rollback journal beside a hive, as SQLite would treat it when the hive
// is next opened.
enum class Journal {
  None,        // none, empty, or one SQLite will not play back (its header zeroed)
  Ours,        // hot or live, written against our hive: SQLite may have it
  Foreign,     // anything else: never touched
  Unreadable,  // could not be read: perhaps ours, so "could not look"
};
Journal JudgeJournal(const std::string& file, std::uint32_t pageSize);

// The hive's write-ahead log (hive_log.h): Fine when sound or absent,
// NotSound when damaged, Unreachable when it could not be read.
HiveStatus CheckLog(const std::string& hiveFile);

// Through a connection that sees the log too: the application id, schema
// version and schema as this program makes them, and a full page check
// (quick_check), so a hive damaged anywhere, not only in its header, is
// never written into. Hands back how the schema matched.
HiveStatus CheckWholeHive(sqlite3* db, const std::string& hiveFile, SchemaMatch& schema);

// After this process changed a hive that was sound: it stays sound, and its
// new files need no second check.
void RememberSound(const std::string& hiveFile);

}  // namespace selvora::registry
