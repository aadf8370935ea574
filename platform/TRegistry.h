// TRegistry: the program's registry accessor.
//
// One object opens one key below a root, reads and writes its values, and
// closes the key when it is destroyed or when CloseKey is called. Value names
// compare as the Windows registry compares them (case-insensitive, unit by
// unit), and text values are UTF-16 with a terminating zero.
//
// Two backends, chosen when the program is built:
// - Windows: the real registry in its 32-bit view (RegCreateKeyExW with
//   KEY_ALL_ACCESS | KEY_WOW64_32KEY, RegQueryValueExW, RegSetValueExW), and
//   opens with fewer rights (KEY_READ, KEY_SET_VALUE) for users who may not
//   open the key for all access.
// - Elsewhere: an emulated machine hive, one SQLite file in the user's data
//   folder, the way a Wine prefix keeps HKEY_LOCAL_MACHINE per user. Tests
//   hand the accessor another file. A hive that is busy past a short wait
//   makes ReadString raise ReadDataFailed instead of finding nothing.
// It does not enumerate or delete values; the program never needs that.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>

#include "registry_accessor.h"

class TRegistry final : public selvora::RegistryAccessor {
 public:
  // The registry of this machine (Windows), or the user's emulated hive.
  TRegistry();
#if !defined(_WIN32)
  enum class HiveAccess { ReadWrite, ReadOnly };
  // An emulated hive in the given file. ReadOnly opens the file without write
  // access, as a user without rights on the machine part of the registry
  // would have it: stored values are read, every write fails. A hive file or
  // folder this user may not write is opened the same way.
  explicit TRegistry(std::filesystem::path hiveFile, HiveAccess access = HiveAccess::ReadWrite);
  // $XDG_DATA_HOME/selvora/machine-hive.sqlite3, else $HOME/.local/share/...,
  // else the same below the account's home from the password database
  // (relative values are ignored); empty when there is no such folder, and
  // then the key cannot be opened.
  static std::filesystem::path DefaultHiveFile();
#endif
  ~TRegistry() override;
  TRegistry(const TRegistry&) = delete;
  TRegistry& operator=(const TRegistry&) = delete;

  void SetRootKey(selvora::RegistryRoot root) override;
  bool OpenKey(selvora::TextView key, bool canCreate) override;
#if defined(_WIN32)
  bool OpenExistingKey(selvora::TextView key, KeyRights rights) override;
#endif
  void CloseKey();

  selvora::Text ReadString(selvora::TextView name) override;
  void WriteString(selvora::TextView name, selvora::TextView value) override;

  // Values of other types; the program writes none, tests and tools do.
  void WriteExpandString(selvora::TextView name, selvora::TextView value);
  void WriteInteger(selvora::TextView name, std::int32_t value);  // REG_DWORD
  void WriteBinaryData(selvora::TextView name, const void* data, std::size_t size);

  // Longest value name the registry accepts, in UTF-16 units.
  static constexpr std::size_t kMaxValueNameLength = 16383;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};
