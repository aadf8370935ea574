// Where the emulated hive lives, and the checks that make sure the file the
// accessor is about to open is the user's own.
//
// The hive sits in the user's data folder. Nobody else may be able to plant
// it, swap it or point it elsewhere: a folder or file that belongs to another
// user, a symbolic link that leads into someone else's files or nowhere, and
// anything that is not a regular file are refused before SQLite sees the
// path. New folders are made 0700 and a new file 0600, never at the far end
// of a symbolic link. These checks do not look inside the file; whether it
// is a sound hive is for hive_files.h to judge.
#pragma once

#include <filesystem>
#include <string>

namespace selvora::registry {

// $XDG_DATA_HOME/selvora/machine-hive.sqlite3 when that is absolute, else
// $HOME/.local/share/... when that is absolute, else the same below the
// account's home from the password database. Relative values are ignored,
// as the XDG rules say; with no absolute folder at all the result is empty
// (the key cannot be opened). Never a shared folder such as /tmp.
std::filesystem::path HiveFileFrom(const char* xdgDataHome, const char* home, const char* accountHome);

// The effective user's home from the password database, or empty.
std::string AccountHome();

enum class PathVerdict {
  Ours,      // a regular file of ours (possibly just created, then empty)
  Missing,   // no file, and none was to be created or none could be
             // (no space for the folder or the file)
  Foreign,   // not ours, or not a regular file: never opened, never changed
  NoRights,  // ours, but we may not write it or its folder (`real` is set
             // when the file itself may still be read)
  Failed,    // the file system failed on what is there (an I/O error):
             // a hive may exist but cannot be reached
};

struct HivePath {
  PathVerdict verdict = PathVerdict::Missing;
  std::string real;  // the file with every symbolic link resolved, when Ours
                     // (or NoRights and readable)
};

// Checks the hive's folder, the file and its SQLite side files (-wal, -shm,
// -journal). With create set, a missing folder chain is made (0700) and a
// missing file created empty (0600, O_EXCL | O_NOFOLLOW).
HivePath PrepareHivePath(const std::filesystem::path& file, bool create);

}  // namespace selvora::registry
