#include "hive_file.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <vector>

namespace selvora::registry {
namespace {

namespace fs = std::filesystem;

bool Absolute(const char* path) { return path != nullptr && path[0] == '/'; }

// A file descriptor closed on every path.
class Fd {
 public:
  explicit Fd(int fd) : fd_(fd) {}
  ~Fd() {
    if (fd_ >= 0) ::close(fd_);
  }
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  int get() const { return fd_; }

 private:
  int fd_;
};

// Never follows a link; a pipe or device is not waited on.
int OpenToRead(const std::string& name) { return ::open(name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC); }

// Up to `size` bytes from the start; the count read, or -1 on an error.
long ReadStart(int fd, unsigned char* into, std::size_t size) {
  std::size_t got = 0;
  while (got < size) {
    const ssize_t n = ::pread(fd, into + got, size - got, static_cast<off_t>(got));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return -1;
    if (n == 0) break;
    got += static_cast<std::size_t>(n);
  }
  return static_cast<long>(got);
}

std::uint32_t Big32(const unsigned char* p) {
  return std::uint32_t{p[0]} << 24 | std::uint32_t{p[1]} << 16 | std::uint32_t{p[2]} << 8 | p[3];
}

// The header fields this program sets (SQLite's file format, "The Database
// Header"): the magic string, the text encoding (2: UTF-16le), the schema
// version (user_version) and the application id.
bool HeaderIsOurs(const unsigned char* header) {
  static const unsigned char kMagic[] = "SQLite format 3";  // with its zero: 16 bytes
  for (int i = 0; i < 16; ++i) {
    if (header[i] != kMagic[i]) return false;
  }
  return Big32(header + 56) == 2 && Big32(header + 60) == kSchemaVersion && Big32(header + 68) == kApplicationId;
}

// A hot journal beside a file in WAL mode: SQLite would play it back into a
// file it was never written against.
bool ForeignJournal(const std::string& file) {
  const Fd journal(OpenToRead(file + "-journal"));
  if (journal.get() < 0) return errno != ENOENT;
  struct stat st {};
  unsigned char first = 0;
  if (::fstat(journal.get(), &st) != 0 || !S_ISREG(st.st_mode)) return true;
  const long got = ReadStart(journal.get(), &first, 1);
  return got < 0 || (got == 1 && first != 0);
}

// mkdir -p, 0700 for every folder it makes; folders that exist stay as they are.
bool MakeFolders(const fs::path& folder) {
  std::vector<fs::path> missing;
  for (fs::path at = folder; !at.empty() && at != at.root_path(); at = at.parent_path()) {
    struct stat st {};
    if (::lstat(at.c_str(), &st) == 0) break;
    missing.push_back(at);
  }
  for (auto it = missing.rbegin(); it != missing.rend(); ++it) {
    if (::mkdir(it->c_str(), 0700) != 0 && errno != EEXIST) return false;
  }
  return true;
}

// O_EXCL with O_NOFOLLOW: a link planted here is not followed to make a file
// wherever it points. The mode is set after the umask has had its say.
HiveLook Create(const fs::path& file) {
  if (!MakeFolders(file.parent_path())) return HiveLook::NoHive;
  struct stat folder {};
  if (::stat(file.parent_path().c_str(), &folder) != 0) return HiveLook::NoHive;
  const mode_t mode = (folder.st_mode & S_ISGID) != 0 ? (folder.st_mode & 0666) : 0600;
  const Fd made(::open(file.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode));
  if (made.get() < 0) {
    // Another copy made it just now, or something else is in the way.
    return errno == EEXIST ? LookAtHiveFile(file, false) : HiveLook::NoHive;
  }
  return ::fchmod(made.get(), mode) == 0 ? HiveLook::New : HiveLook::Unreadable;
}

}  // namespace

fs::path MachineHiveFolder() {
#if defined(SELVORA_TEST_MACHINE_FOLDER_HOOK)
  if (const char* folder = std::getenv("SELVORA_TEST_MACHINE_FOLDER")) return folder;
#endif
  return "/var/lib/selvora";
}

fs::path HiveFileFrom(const fs::path& machineFolder, const char* xdgDataHome, const char* home,
                      const char* accountHome) {
  constexpr const char* kName = "machine-hive.sqlite3";
  std::error_code ec;
  if (!machineFolder.empty() && fs::is_directory(machineFolder, ec)) return machineFolder / kName;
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
  return base / "selvora" / kName;
}

std::string AccountHome() {
  const long size = ::sysconf(_SC_GETPW_R_SIZE_MAX);
  std::vector<char> buffer(size > 0 ? static_cast<std::size_t>(size) : 16384);
  struct passwd entry {};
  struct passwd* found = nullptr;
  while (::getpwuid_r(::geteuid(), &entry, buffer.data(), buffer.size(), &found) == ERANGE &&
         buffer.size() < (1u << 20)) {
    buffer.resize(buffer.size() * 2);
  }
  return found != nullptr && found->pw_dir != nullptr ? std::string(found->pw_dir) : std::string();
}

HiveLook LookAtHiveFile(const fs::path& file, bool create) {
  if (file.empty() || !file.is_absolute() || !file.has_filename()) return HiveLook::NoHive;
  const Fd opened(OpenToRead(file.string()));
  if (opened.get() < 0) {
    if (errno != ENOENT && errno != ENOTDIR) return HiveLook::Unreadable;
    return create ? Create(file) : HiveLook::NoHive;
  }
  struct stat st {};
  if (::fstat(opened.get(), &st) != 0 || !S_ISREG(st.st_mode)) return HiveLook::Unreadable;
  if (st.st_size == 0) return HiveLook::New;
  unsigned char header[100];
  if (ReadStart(opened.get(), header, sizeof header) != static_cast<long>(sizeof header) || !HeaderIsOurs(header)) {
    return HiveLook::Unreadable;
  }
  const bool walMode = header[18] == 2;  // the file format's write version
  return walMode && ForeignJournal(file.string()) ? HiveLook::Unreadable : HiveLook::Ours;
}

}  // namespace selvora::registry
