#include "hive_vfs.h"

#include <algorithm>
#include <cstdint>

namespace selvora::registry {

BoundedWaits::BoundedWaits() {
  system_ = Sqlite().vfs_find(nullptr);
  if (system_ == nullptr) return;
  // A copy of the system's VFS: its methods and their own data (pAppData)
  // unchanged, only the sleep replaced. SQLite finds the shim by its name.
  shim_.vfs = *system_;
  shim_.owner = this;
  name_ = "selvora-bounded-" + std::to_string(reinterpret_cast<std::uintptr_t>(this));
  shim_.vfs.zName = name_.c_str();
  shim_.vfs.pNext = nullptr;
  shim_.vfs.xSleep = &Sleep;
  registered_ = Sqlite().vfs_register(&shim_.vfs, 0) == SQLITE_OK;
}

BoundedWaits::~BoundedWaits() {
  if (registered_) Sqlite().vfs_unregister(&shim_.vfs);
}

void BoundedWaits::Install(sqlite3* db) { Sqlite().busy_handler(db, &OnBusy, this); }

// Past the deadline each sleep still lasts up to a millisecond: SQLite's
// retries then run out within about a tenth of a second, and a state that
// lasts only moments (another copy's fold taking a lock briefly) is still
// waited out rather than failed at once.
int BoundedWaits::Sleep(sqlite3_vfs* self, int microseconds) {
  constexpr long long kAfterDeadline = 1000;
  const auto* shim = reinterpret_cast<const Shim*>(self);
  sqlite3_vfs* system = shim->owner->system_;
  const long long left =
      std::chrono::duration_cast<std::chrono::microseconds>(shim->owner->deadline_ - Clock::now()).count();
  return system->xSleep(system, static_cast<int>(std::min<long long>(microseconds, std::max(left, kAfterDeadline))));
}

int BoundedWaits::OnBusy(void* self, int /*count*/) {
  if (static_cast<const BoundedWaits*>(self)->Expired()) return 0;
  Sqlite().sleep(1);
  return 1;
}

}  // namespace selvora::registry
