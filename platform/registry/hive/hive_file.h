// Where the emulated hive lives, and the one look at its file before SQLite
// may open it.
//
// The hive is the machine's when the machine has a hive folder
// (/var/lib/selvora, which the administrator makes, docs/hive.md): every user
// then uses the one file in it, the members of the folder's group may write
// it and everyone else may read it. Without that folder each user keeps a
// hive of their own in their data folder, the way a Wine prefix keeps
// HKEY_LOCAL_MACHINE per user.
//
// Before SQLite opens an existing file, its header is read. SQLite would play
// back a hot journal beside any file and create its journal beside it, so a
// file whose header does not carry our application id, schema version and
// text encoding is never handed to SQLite. And one case SQLite cannot tell by
// itself: a file in WAL mode keeps no rollback journal, so a hot journal
// beside it (first byte not zero) was not written against it. Nothing else of
// SQLite's formats is read here, and nothing is changed.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

namespace selvora::registry {

inline constexpr std::uint32_t kApplicationId = 0x53454C56;  // "SELV"
inline constexpr std::uint32_t kSchemaVersion = 1;

// The machine's hive folder: /var/lib/selvora. Builds for the tests
// (SELVORA_LEGS) take another from SELVORA_TEST_MACHINE_FOLDER, so a test
// never touches a real machine's folder; the program as shipped has no such
// setting.
std::filesystem::path MachineHiveFolder();

// The hive file: machine-hive.sqlite3 in machineFolder when that is a folder;
// else $XDG_DATA_HOME/selvora/machine-hive.sqlite3 when that is absolute, else
// $HOME/.local/share/..., else the same below the account's home from the
// password database. Relative values are ignored, as the XDG rules say; with
// no absolute folder at all the result is empty (the key cannot be opened).
std::filesystem::path HiveFileFrom(const std::filesystem::path& machineFolder, const char* xdgDataHome,
                                   const char* home, const char* accountHome);

// The effective user's home from the password database, or empty.
std::string AccountHome();

enum class HiveLook {
  Ours,        // a file whose header is ours
  New,         // an empty file (made just now, by us or another copy)
  NoHive,      // no file, and none was to be made or none could be:
               // nothing is stored
  Unreadable,  // there is a file, but not one to be opened: not ours, a
               // link, not a regular file, unreadable, a journal beside a
               // file in WAL mode. Never opened, never changed.
};

// Looks at the file (never through a symbolic link). With create set, a
// missing file is made, with its missing folders (0700): in a setgid folder
// (the machine's) with the folder's read and write bits (2775 gives 0664),
// elsewhere 0600.
HiveLook LookAtHiveFile(const std::filesystem::path& file, bool create);

}  // namespace selvora::registry
