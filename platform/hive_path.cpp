#include "hive_path.h"

#include <fcntl.h>
#include <limits.h>
#include <pwd.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <memory>
#include <vector>

namespace selvora::registry {
namespace {

namespace fs = std::filesystem;

bool Absolute(const char* path) { return path != nullptr && path[0] == '/'; }

// A folder the hive may live in: a real folder of ours that no other user
// can write into. A symbolic link to it counts only when it is ours too.
bool FolderIsOurs(const std::string& folder) {
  struct stat link {};
  if (::lstat(folder.c_str(), &link) != 0) return false;
  if (S_ISLNK(link.st_mode) && link.st_uid != ::geteuid()) return false;
  struct stat st {};
  if (::stat(folder.c_str(), &st) != 0) return false;
  return S_ISDIR(st.st_mode) && st.st_uid == ::geteuid() && (st.st_mode & S_IWOTH) == 0;
}

// Another user who may write the folder above ours could move ours away and
// put their own in its place; a sticky folder (as /tmp) forbids that.
bool ParentIsSafe(const std::string& folder) {
  struct stat st {};
  const std::string parent = fs::path(folder).parent_path().string();
  if (::stat(parent.c_str(), &st) != 0) return false;
  return (st.st_mode & S_IWOTH) == 0 || (st.st_mode & S_ISVTX) != 0;
}

std::string RealPath(const std::string& path) {
  std::unique_ptr<char, decltype(&::free)> real(::realpath(path.c_str(), nullptr), &::free);
  return real ? std::string(real.get()) : std::string();
}

// mkdir -p with mode 0700 for every folder it makes. Folders that exist
// stay as they are; the hive's own folder is checked afterwards. A folder
// that cannot be made (no rights, no space) holds no hive: nothing stored.
PathVerdict MakeFolders(const fs::path& folder) {
  std::vector<fs::path> missing;
  for (fs::path at = folder; !at.empty() && at != at.root_path(); at = at.parent_path()) {
    struct stat st {};
    if (::lstat(at.c_str(), &st) == 0) break;
    if (errno != ENOENT) return PathVerdict::Failed;
    missing.push_back(at);
  }
  for (auto it = missing.rbegin(); it != missing.rend(); ++it) {
    if (::mkdir(it->c_str(), 0700) != 0 && errno != EEXIST) {
      return errno == EACCES || errno == EROFS || errno == ENOTDIR || errno == EPERM ? PathVerdict::NoRights
                                                                                      : PathVerdict::Missing;
    }
  }
  return PathVerdict::Ours;
}

}  // namespace

fs::path HiveFileFrom(const char* xdgDataHome, const char* home, const char* accountHome) {
  fs::path base;
  if (Absolute(xdgDataHome)) {
    base = xdgDataHome;
  } else if (Absolute(home)) {
    base = fs::path(home) / ".local" / "share";
  } else if (Absolute(accountHome)) {
    base = fs::path(accountHome) / ".local" / "share";
  } else {
    return {};
  }
  return base / "selvora" / "machine-hive.sqlite3";
}

std::string AccountHome() {
  long size = ::sysconf(_SC_GETPW_R_SIZE_MAX);
  std::vector<char> buffer(size > 0 ? static_cast<std::size_t>(size) : 16384);
  struct passwd entry {};
  struct passwd* found = nullptr;
  while (::getpwuid_r(::geteuid(), &entry, buffer.data(), buffer.size(), &found) == ERANGE &&
         buffer.size() < (1u << 20)) {
    buffer.resize(buffer.size() * 2);
  }
  return found != nullptr && found->pw_dir != nullptr ? std::string(found->pw_dir) : std::string();
}

HivePath PrepareHivePath(const fs::path& file, bool create) {
  if (file.empty() || !file.is_absolute() || !file.has_filename()) return {PathVerdict::Foreign, {}};
  const fs::path folder = file.parent_path();
  struct stat st {};
  if (::lstat(folder.c_str(), &st) != 0) {
    if (errno != ENOENT && errno != ENOTDIR) return {PathVerdict::Failed, {}};
    if (errno == ENOTDIR) return {PathVerdict::NoRights, {}};
    if (!create) return {PathVerdict::Missing, {}};
    if (const PathVerdict made = MakeFolders(folder); made != PathVerdict::Ours) return {made, {}};
  }
  if (!FolderIsOurs(folder.string())) return {PathVerdict::Foreign, {}};

  const std::string name = file.string();
  for (int attempt = 0; attempt < 2; ++attempt) {
    if (::lstat(name.c_str(), &st) == 0) break;
    if (errno != ENOENT) return {PathVerdict::Failed, {}};
    if (!create) return {PathVerdict::Missing, {}};
    // O_NOFOLLOW with O_EXCL: a dangling link planted here is not followed
    // to create a file wherever it points.
    const int fd = ::open(name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd >= 0) {
      ::close(fd);
      continue;
    }
    if (errno == EEXIST) continue;  // another copy made it, or a link is in the way
    // No file could be made (no rights, no space): there is no hive.
    return {errno == EACCES || errno == EROFS || errno == EPERM ? PathVerdict::NoRights : PathVerdict::Missing, {}};
  }
  if (::lstat(name.c_str(), &st) != 0) return {PathVerdict::Failed, {}};
  if (S_ISLNK(st.st_mode)) {
    if (st.st_uid != ::geteuid()) return {PathVerdict::Foreign, {}};
    if (::stat(name.c_str(), &st) != 0) return {PathVerdict::Foreign, {}};  // dangling
  }
  if (!S_ISREG(st.st_mode) || st.st_uid != ::geteuid()) return {PathVerdict::Foreign, {}};

  // The file may lie elsewhere through a link: its real folder is where
  // SQLite puts the side files, so it must be ours as well.
  const std::string real = RealPath(name);
  if (real.empty()) return {PathVerdict::Failed, {}};
  const std::string realFolder = fs::path(real).parent_path().string();
  if (!FolderIsOurs(realFolder) || !ParentIsSafe(realFolder)) return {PathVerdict::Foreign, {}};
  for (const char* suffix : {"-wal", "-shm", "-journal"}) {
    if (::lstat((real + suffix).c_str(), &st) != 0) {
      if (errno == ENOENT) continue;
      return {PathVerdict::Failed, {}};
    }
    if (!S_ISREG(st.st_mode) || st.st_uid != ::geteuid()) return {PathVerdict::Foreign, {}};
  }
  if (::access(real.c_str(), R_OK | W_OK) != 0 || ::access(realFolder.c_str(), W_OK | X_OK) != 0) {
    // What may still be read is handed back: the accessor reads it without
    // writing anything.
    return {PathVerdict::NoRights, ::access(real.c_str(), R_OK) == 0 ? real : std::string()};
  }
  return {PathVerdict::Ours, real};
}

}  // namespace selvora::registry
