#include "hive_log.h"

#include <cstdint>
#include <vector>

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

std::uint32_t Big32(const unsigned char* p) {
  return std::uint32_t{p[0]} << 24 | std::uint32_t{p[1]} << 16 | std::uint32_t{p[2]} << 8 | p[3];
}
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

}  // namespace

LogVerdict CheckLog(const std::string& text) {
  const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
  const std::size_t size = text.size();
  if (size < kHeaderBytes) return LogVerdict::Sound;  // no header, no frame: nothing was committed

  const std::uint32_t magic = Big32(bytes);
  const std::uint32_t pageSize = Big32(bytes + 8);
  const bool pageSizeValid = pageSize >= 512 && pageSize <= 65536 && (pageSize & (pageSize - 1)) == 0;
  Checksum sum{(magic & 1) != 0};
  sum.Add(bytes, 24);
  const bool headerValid = (magic == kMagicLittle || magic == kMagicBig) && Big32(bytes + 4) == kFormatVersion &&
                           pageSizeValid && sum.s0 == Big32(bytes + 24) && sum.s1 == Big32(bytes + 28);
  if (!headerValid) {
    // A broken header hides every frame behind it. Only a file too short to
    // hold one frame can have lost nothing.
    return size >= kHeaderBytes + kFrameHeaderBytes + 512 ? LogVerdict::Damaged : LogVerdict::Sound;
  }

  const std::uint32_t salt1 = Big32(bytes + 16), salt2 = Big32(bytes + 20);
  const std::size_t frameBytes = kFrameHeaderBytes + pageSize;
  // Commit frames of this log (frames carrying its salts and a database
  // size), and where the checksum chain first breaks.
  std::vector<std::size_t> commits;
  std::size_t firstBroken = SIZE_MAX;
  for (std::size_t i = 0, at = kHeaderBytes; at + frameBytes <= size; ++i, at += frameBytes) {
    const unsigned char* frame = bytes + at;
    const bool ours = Big32(frame + 8) == salt1 && Big32(frame + 12) == salt2;
    if (firstBroken == SIZE_MAX) {
      sum.Add(frame, 8);
      sum.Add(frame + kFrameHeaderBytes, pageSize);
      if (!ours || sum.s0 != Big32(frame + 16) || sum.s1 != Big32(frame + 20)) firstBroken = i;
    }
    if (ours && Big32(frame + 4) != 0) commits.push_back(i);
  }
  if (firstBroken == SIZE_MAX || commits.empty() || firstBroken > commits.back()) return LogVerdict::Sound;
  // The chain breaks before the last commit frame. Inside the last
  // transaction that is a write torn by a crash or a power cut, which SQLite
  // rightly drops; before it, whole transactions would vanish.
  const std::size_t lastStart = commits.size() >= 2 ? commits[commits.size() - 2] + 1 : 0;
  return firstBroken >= lastStart ? LogVerdict::Sound : LogVerdict::Damaged;
}

}  // namespace selvora::registry
