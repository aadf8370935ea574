// The registry accessor over the emulated machine hive: one SQLite file,
// the machine's or the user's (hive_file.h says which). Tests hand it
// another file.
//
// It keeps the registry's rules (value names compare case-insensitively, unit
// by unit, and keep their first spelling; text is UTF-16 with a terminating
// zero) and the store's contract: where a hive is there but cannot be read
// (busy past a short wait, damaged, not ours, a failing disk), ReadString
// raises ReadDataFailed instead of finding nothing, and nothing is written.
// Only where there is no hive and none can be made does a read find nothing.
// How the file is looked at is hive_file.h's, how it is read and written
// hive_sqlite.h's. It does not enumerate or delete values; the program never
// needs that.
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>

#include "registry_common.h"

namespace selvora::registry {

class HiveDatabase;

class HiveRegistry final : public TypedAccessor {
 public:
  enum class HiveAccess { ReadWrite, ReadOnly };

  // The machine's hive, else the user's (DefaultHiveFile).
  HiveRegistry();
  // The hive in the given file. ReadOnly opens it without write access, as
  // a user without rights on the machine part of the registry would have it:
  // stored values are read, every write fails. A hive file this user may not
  // write is opened the same way.
  explicit HiveRegistry(std::filesystem::path hiveFile, HiveAccess access = HiveAccess::ReadWrite);
  ~HiveRegistry() override;
  HiveRegistry(const HiveRegistry&) = delete;
  HiveRegistry& operator=(const HiveRegistry&) = delete;

  // machine-hive.sqlite3 in the machine's hive folder when there is one,
  // else in the user's data folder (hive_file.h); empty when there is no
  // such folder, and then the key cannot be opened.
  static std::filesystem::path DefaultHiveFile();

  void SetRootKey(RegistryRoot root) override;
  bool OpenKey(TextView key, bool canCreate) override;
  void CloseKey();
  Text ReadString(TextView name) override;

 private:
  // How long one step may wait for another copy of the program: a month
  // pick opens and reads, and a user tolerates a short pause there, not
  // seconds; a save's write gets a little more.
  static constexpr std::chrono::milliseconds kOpenAndReadBudget{400};
  static constexpr std::chrono::milliseconds kWriteBudget{1000};

  enum class Opened { Key, NoKey, Unreadable };
  Opened Open(TextView key, bool canCreate);
  void WriteValue(TextView name, std::uint32_t type, const std::vector<unsigned char>& data) override;

  std::filesystem::path file_;
  HiveAccess access_;
  RegistryRoot root_ = RegistryRoot::CurrentUser;
  std::unique_ptr<HiveDatabase> db_;
  std::int64_t key_ = 0;
  // How the last OpenKey ended: with the key, with no key to be had (reads
  // find nothing), or with a hive that could not be read (reads say so).
  Opened opened_ = Opened::NoKey;
};

}  // namespace selvora::registry
