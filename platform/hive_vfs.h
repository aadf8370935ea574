// The waits of one hive connection, all ending at one deadline.
//
// Two copies of the program take turns through the busy handler, which gives
// up at the deadline. SQLite also waits by itself, without asking the busy
// handler: when a read begins on a hive in WAL mode while another copy is
// rebuilding or rewriting the log's index (-shm), it retries, sleeping a
// little longer each time, about ten seconds in all. A copy stopped at that
// moment (Ctrl+Z, a debugger, a frozen process group) would freeze this one
// that long. So the connection is opened through a VFS shim that is the
// system's own VFS in every way but one: no sleep runs past the deadline by
// more than a millisecond. SQLite's retries then run out within about a
// tenth of a second and the read ends with SQLITE_PROTOCOL, which a load
// reports as the read error.
//
// Each object registers a VFS of its own, so its sleeps see its own deadline
// and no other connection's; it must outlive the connection opened through
// it. It changes nothing else SQLite does.
#pragma once

#include <chrono>
#include <string>

#include "sqlite_library.h"

namespace selvora::registry {

class BoundedWaits {
 public:
  using Clock = std::chrono::steady_clock;

  BoundedWaits();
  ~BoundedWaits();
  BoundedWaits(const BoundedWaits&) = delete;
  BoundedWaits& operator=(const BoundedWaits&) = delete;

  // The VFS to open the connection with; nullptr (SQLite's default) when the
  // system's VFS is missing, which no build of SQLite does.
  const char* VfsName() const { return registered_ ? name_.c_str() : nullptr; }

  // Starts a step that may wait at most `budget` in all.
  void WaitAtMost(std::chrono::milliseconds budget) { deadline_ = Clock::now() + budget; }
  Clock::time_point Deadline() const { return deadline_; }
  bool Expired() const { return Clock::now() >= deadline_; }

  // Hands the connection's busy waits to this deadline.
  void Install(sqlite3* db);

 private:
  struct Shim {
    sqlite3_vfs vfs;  // first, so SQLite's pointer to it is one to the shim
    BoundedWaits* owner;
  };
  static int Sleep(sqlite3_vfs* self, int microseconds);
  static int OnBusy(void* self, int count);

  Shim shim_{};
  sqlite3_vfs* system_ = nullptr;
  std::string name_;
  bool registered_ = false;
  Clock::time_point deadline_ = Clock::now();
};

}  // namespace selvora::registry
