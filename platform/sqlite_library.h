// SQLite for the hive, loaded when the first hive is opened instead of when
// the program starts. Debian's libsqlite3 is linked "bind now": merely
// linking it makes the dynamic loader resolve some 1,600 of its symbols
// before main, about 1.6 M instructions on every start, for a library the
// window needs only once the user picks a month.
//
// Holds only the functions the hive uses, under their names without the
// "sqlite3_" prefix; types and constants come from <sqlite3.h> as usual. It
// does not unload the library, and it is not a general SQLite binding.
#pragma once

#include <sqlite3.h>

namespace selvora::registry {

struct SqliteApi {
  decltype(&sqlite3_open_v2) open_v2;
  decltype(&sqlite3_close) close;
  decltype(&sqlite3_close_v2) close_v2;
  decltype(&sqlite3_db_config) db_config;
  decltype(&sqlite3_busy_handler) busy_handler;
  decltype(&sqlite3_exec) exec;
  decltype(&sqlite3_changes) changes;
  decltype(&sqlite3_wal_checkpoint_v2) wal_checkpoint_v2;
  decltype(&sqlite3_sleep) sleep;
  decltype(&sqlite3_prepare_v2) prepare_v2;
  decltype(&sqlite3_finalize) finalize;
  decltype(&sqlite3_bind_zeroblob) bind_zeroblob;
  decltype(&sqlite3_bind_blob64) bind_blob64;
  decltype(&sqlite3_bind_int64) bind_int64;
  decltype(&sqlite3_bind_text) bind_text;
  decltype(&sqlite3_step) step;
  decltype(&sqlite3_column_int64) column_int64;
  decltype(&sqlite3_column_text) column_text;
  decltype(&sqlite3_column_blob) column_blob;
  decltype(&sqlite3_column_bytes) column_bytes;
  decltype(&sqlite3_vfs_find) vfs_find;
  decltype(&sqlite3_vfs_register) vfs_register;
  decltype(&sqlite3_vfs_unregister) vfs_unregister;
};

// Loads the library once; false when it or one of its functions is missing
// (a broken installation), and the next call tries again. Thread-safe.
bool LoadSqlite();

// The functions; only after LoadSqlite() returned true.
const SqliteApi& Sqlite();

}  // namespace selvora::registry
