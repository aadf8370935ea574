#include "hive_log.h"

#include <cerrno>
#include <cstdint>
#include <vector>

#include "hive_bytes.h"

namespace selvora::registry {
namespace {

// The write-ahead log's layout (SQLite's file format, section "WAL file
// format"): a 32-byte header, then frames of a 24-byte frame header and one
// page. All header fields are big-endian; the checksums run over 32-bit words
// in the byte order the magic number names.
constexpr std::size_t kHeaderBytes = 32;
constexpr std::size_t kFrameHeaderBytes = 24;
constexpr std::uint32_t kMagicLittle = 0x377f0682;
constexpr std::uint32_t kMagicBig = 0x377f0683;
constexpr std::uint32_t kFormatVersion = 3007000;
// The smallest page SQLite knows: a file shorter than the header and one such
// frame cannot hold a committed transaction.
constexpr std::size_t kSmallestPage = 512;
// How much of the log is held in memory at a time: whole frames, at least
// one of the largest page size (64 KiB).
constexpr std::size_t kBufferBytes = std::size_t{1} << 20;

std::uint32_t Little32(const unsigned char* p) {
  return std::uint32_t{p[3]} << 24 | std::uint32_t{p[2]} << 16 | std::uint32_t{p[1]} << 8 | p[0];
}

struct Checksum {
  bool bigEndian;
  std::uint32_t s0 = 0, s1 = 0;
  void Add(const unsigned char* data, std::size_t size) {
    for (std::size_t i = 0; i + 8 <= size; i += 8) {
      s0 += (bigEndian ? Big32(data + i) : Little32(data + i)) + s1;
      s1 += (bigEndian ? Big32(data + i + 4) : Little32(data + i + 4)) + s0;
    }
  }
};

// Reads on from where the last read ended: `size` bytes unless the file ends
// first; the count read, or -1.
class Reader {
 public:
  explicit Reader(int fd) : fd_(fd) {}
  long long Read(unsigned char* into, std::size_t size) {
    const long long got = ReadAt(fd_, into, size, offset_);
    if (got > 0) offset_ += static_cast<off_t>(got);
    return got;
  }

 private:
  int fd_;
  off_t offset_ = 0;
};

}  // namespace

LogVerdict CheckLogFile(const std::string& name) {
  const ReadOnlyFile opened(name.c_str());
  if (opened.fd() < 0) return errno == ENOENT ? LogVerdict::Sound : LogVerdict::Unreadable;
  Reader file(opened.fd());

  unsigned char header[kHeaderBytes];
  const long long headerRead = file.Read(header, kHeaderBytes);
  if (headerRead < 0) return LogVerdict::Unreadable;
  if (static_cast<std::size_t>(headerRead) < kHeaderBytes) return LogVerdict::Sound;  // nothing was committed

  const std::uint32_t magic = Big32(header);
  const std::uint32_t pageSize = Big32(header + 8);
  const bool pageSizeValid = pageSize >= kSmallestPage && pageSize <= 65536 && (pageSize & (pageSize - 1)) == 0;
  Checksum sum{(magic & 1) != 0};
  sum.Add(header, 24);
  const bool headerValid = (magic == kMagicLittle || magic == kMagicBig) && Big32(header + 4) == kFormatVersion &&
                           pageSizeValid && sum.s0 == Big32(header + 24) && sum.s1 == Big32(header + 28);
  if (!headerValid) {
    // A broken header hides every frame behind it. Only a file too short to
    // hold one frame can have lost nothing.
    unsigned char probe[kFrameHeaderBytes + kSmallestPage];
    const long long more = file.Read(probe, sizeof probe);
    if (more < 0) return LogVerdict::Unreadable;
    return static_cast<std::size_t>(more) == sizeof probe ? LogVerdict::Damaged : LogVerdict::Sound;
  }

  const std::uint32_t salt1 = Big32(header + 16), salt2 = Big32(header + 20);
  const std::size_t frameBytes = kFrameHeaderBytes + pageSize;
  const std::size_t framesPerRead = kBufferBytes / frameBytes;
  std::vector<unsigned char> buffer(framesPerRead * frameBytes);
  // Only three frame numbers matter: where the checksum chain first breaks,
  // and the last two commit frames of this log (frames carrying its salts and
  // a database size).
  constexpr std::size_t kNone = SIZE_MAX;
  std::size_t firstBroken = kNone, lastCommit = kNone, commitBefore = kNone;
  std::size_t index = 0;
  for (;;) {
    const long long got = file.Read(buffer.data(), buffer.size());
    if (got < 0) return LogVerdict::Unreadable;
    const std::size_t frames = static_cast<std::size_t>(got) / frameBytes;
    for (std::size_t f = 0; f < frames; ++f, ++index) {
      const unsigned char* frame = buffer.data() + f * frameBytes;
      const bool ours = Big32(frame + 8) == salt1 && Big32(frame + 12) == salt2;
      if (firstBroken == kNone) {
        sum.Add(frame, 8);
        sum.Add(frame + kFrameHeaderBytes, pageSize);
        if (!ours || sum.s0 != Big32(frame + 16) || sum.s1 != Big32(frame + 20)) firstBroken = index;
      }
      if (ours && Big32(frame + 4) != 0) {
        commitBefore = lastCommit;
        lastCommit = index;
      }
    }
    if (static_cast<std::size_t>(got) < buffer.size()) break;  // the end of the file (a partial frame is ignored)
  }
  if (firstBroken == kNone || lastCommit == kNone || firstBroken > lastCommit) return LogVerdict::Sound;
  // The chain breaks before the last commit frame. Inside the last
  // transaction that is a write torn by a crash or a power cut, which SQLite
  // rightly drops; before it, whole transactions would vanish.
  const std::size_t lastStart = commitBefore != kNone ? commitBefore + 1 : 0;
  return firstBroken >= lastStart ? LogVerdict::Sound : LogVerdict::Damaged;
}

}  // namespace selvora::registry
