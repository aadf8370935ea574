// Reading a hive's files byte by byte, for the checks that look at SQLite's
// file formats before SQLite may: whole reads at an offset and SQLite's
// big-endian numbers. Nothing here writes.
#pragma once

#include <fcntl.h>
#include <sys/types.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstdint>

namespace selvora::registry {

// Reads up to `size` bytes at `offset`, fewer only where the file ends; the
// count read, or -1 on an error.
inline long long ReadAt(int fd, unsigned char* into, std::size_t size, off_t offset) {
  std::size_t got = 0;
  while (got < size) {
    const ssize_t n = ::pread(fd, into + got, size - got, offset + static_cast<off_t>(got));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return -1;
    if (n == 0) break;
    got += static_cast<std::size_t>(n);
  }
  return static_cast<long long>(got);
}

// A file opened for reading only, never through a symbolic link, and closed
// on every path. fd() is negative when it could not be opened (errno says why).
class ReadOnlyFile {
 public:
  explicit ReadOnlyFile(const char* name) : fd_(::open(name, O_RDONLY | O_CLOEXEC | O_NOFOLLOW)) {}
  ~ReadOnlyFile() {
    if (fd_ >= 0) ::close(fd_);
  }
  ReadOnlyFile(const ReadOnlyFile&) = delete;
  ReadOnlyFile& operator=(const ReadOnlyFile&) = delete;
  int fd() const { return fd_; }

 private:
  int fd_;
};

inline std::uint32_t Big32(const unsigned char* p) {
  return std::uint32_t{p[0]} << 24 | std::uint32_t{p[1]} << 16 | std::uint32_t{p[2]} << 8 | p[3];
}

}  // namespace selvora::registry
