// The registry accessor over the emulated machine hive: one SQLite file in
// the user's data folder, the way a Wine prefix keeps HKEY_LOCAL_MACHINE per
// user (hive_path.h says where). Tests hand it another file.
//
// It keeps the registry's rules (value names compare case-insensitively, unit
// by unit, and keep their first spelling; text is UTF-16 with a terminating
// zero) and the store's contract: a hive that is there but busy past a short
// wait, or on a failing disk, makes ReadString raise ReadDataFailed instead
// of finding nothing. How the file is judged, opened and written is
// HiveConnection's (hive_connection.h). It does not enumerate or delete
// values; the program never needs that.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>

#include "registry_common.h"

namespace selvora::registry {

class HiveConnection;
enum class HiveStatus;

class HiveRegistry final : public TypedAccessor {
 public:
  enum class HiveAccess { ReadWrite, ReadOnly };

  // The user's hive (DefaultHiveFile).
  HiveRegistry();
  // The hive in the given file. ReadOnly opens the file without write
  // access, as a user without rights on the machine part of the registry
  // would have it: stored values are read, every write fails. A hive file or
  // folder this user may not write is opened the same way.
  explicit HiveRegistry(std::filesystem::path hiveFile, HiveAccess access = HiveAccess::ReadWrite);
  ~HiveRegistry() override;
  HiveRegistry(const HiveRegistry&) = delete;
  HiveRegistry& operator=(const HiveRegistry&) = delete;

  // $XDG_DATA_HOME/selvora/machine-hive.sqlite3, else $HOME/.local/share/...,
  // else the same below the account's home from the password database
  // (relative values are ignored); empty when there is no such folder, and
  // then the key cannot be opened.
  static std::filesystem::path DefaultHiveFile();

  void SetRootKey(RegistryRoot root) override;
  bool OpenKey(TextView key, bool canCreate) override;
  void CloseKey();
  Text ReadString(TextView name) override;

 private:
  void WriteValue(TextView name, std::uint32_t type, const std::vector<unsigned char>& data) override;

  std::filesystem::path file_;
  HiveAccess access_;
  RegistryRoot root_ = RegistryRoot::CurrentUser;
  std::unique_ptr<HiveConnection> hive_;
  std::int64_t key_ = 0;  // id of the open key, 0 when none
  // How the last OpenKey ended: with the key, with no key to be had (reads
  // find nothing), or with a hive that could not be reached (reads say so).
  HiveStatus opened_;
};

}  // namespace selvora::registry
