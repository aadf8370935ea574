/*
 * Resolves SQLite's functions at run time into one process-wide table. LoadSqlite fills the table
 * under a mutex; Sqlite hands out a reference to it without locking, so a true result from
 * LoadSqlite has to come first. The table is either all null or complete, never partly filled.
 */
#include "sqlite_library.h"

#include <dlfcn.h>

#include <mutex>

namespace selvora::registry {
namespace {

SqliteApi api;
bool loaded = false;
std::mutex loading;

// The field passed in fixes the pointer type of the cast; dlsym returns a bare address, so nothing
// checks that name and field belong together.
template <typename Function>
bool Find(void* library, const char* name, Function& function) {
  function = reinterpret_cast<Function>(dlsym(library, name));
  return function != nullptr;
}

}  // namespace

bool LoadSqlite() {
  // Held for the whole load: a second caller waits, then finds `loaded` set.
  const std::lock_guard lock(loading);
  if (loaded) return true;
  // By its soname, as the dynamic loader would have found it at start; the
  // library stays loaded for the rest of the process.
  void* library = dlopen("libsqlite3.so.0", RTLD_NOW | RTLD_LOCAL);
  if (library == nullptr) return false;
  // Collects the pointers locally, so a failed lookup leaves `api` untouched.
  SqliteApi found{};
  // Stops at the first missing name. A field added to SqliteApi needs its own lookup here, or it
  // stays null although loading succeeds.
  loaded = Find(library, "sqlite3_open_v2", found.open_v2) && Find(library, "sqlite3_close", found.close) &&
           Find(library, "sqlite3_close_v2", found.close_v2) && Find(library, "sqlite3_db_config", found.db_config) &&
           Find(library, "sqlite3_busy_handler", found.busy_handler) && Find(library, "sqlite3_exec", found.exec) &&
           Find(library, "sqlite3_changes", found.changes) &&
           Find(library, "sqlite3_wal_checkpoint_v2", found.wal_checkpoint_v2) &&
           Find(library, "sqlite3_sleep", found.sleep) && Find(library, "sqlite3_prepare_v2", found.prepare_v2) &&
           Find(library, "sqlite3_finalize", found.finalize) &&
           Find(library, "sqlite3_bind_zeroblob", found.bind_zeroblob) &&
           Find(library, "sqlite3_bind_blob64", found.bind_blob64) &&
           Find(library, "sqlite3_bind_int64", found.bind_int64) && Find(library, "sqlite3_bind_text", found.bind_text) &&
           Find(library, "sqlite3_step", found.step) && Find(library, "sqlite3_column_int64", found.column_int64) &&
           Find(library, "sqlite3_column_text", found.column_text) &&
           Find(library, "sqlite3_column_blob", found.column_blob) &&
           Find(library, "sqlite3_column_bytes", found.column_bytes) &&
           Find(library, "sqlite3_vfs_find", found.vfs_find) && Find(library, "sqlite3_vfs_register", found.vfs_register) &&
           Find(library, "sqlite3_vfs_unregister", found.vfs_unregister);
  if (loaded) {
    api = found;
  } else {
    dlclose(library);  // not SQLite after all; the next call looks again
  }
  return loaded;
}

// Nothing writes the table again after a successful load.
const SqliteApi& Sqlite() { return api; }

}  // namespace selvora::registry
