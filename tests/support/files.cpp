/*
 * Turns files and folders into plain strings, so that a test can compare their state before and
 * after an action. SnapshotOf walks a folder tree and describes each entry in one short text,
 * hashing regular files through HashOfFile, which in turn reads them with ReadBytes.
 * ChangesBetween then compares two such maps by name and text without touching the disk again.
 */
#include "files.h"

#include <fstream>
#include <iterator>
#include <stdexcept>
#include <system_error>

namespace selvora::testing {

namespace fs = std::filesystem;

std::string ReadBytes(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

void WriteBytes(const fs::path& file, const std::string& bytes) {
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out << bytes;
  // The stream buffers, so a failed open or a full disk is only certain to show once the data is
  // flushed.
  if (!out.flush()) throw std::runtime_error("cannot write " + file.string());
}

std::uint64_t HashOfFile(const fs::path& file) {
  std::uint64_t hash = 0xcbf29ce484222325ULL;
  for (const char c : ReadBytes(file)) {
    // Without the cast a byte such as 0xA5 would be sign-extended where char is signed, and would
    // flip the hash's upper bits too.
    hash ^= static_cast<unsigned char>(c);
    hash *= 0x100000001b3ULL;
  }
  return hash;
}

Snapshot SnapshotOf(const fs::path& folder) {
  Snapshot snapshot;
  std::error_code ec;
  for (fs::recursive_directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = fs::relative(it->path(), folder).string();
    // symlink_status describes the link itself; a status that follows links would record a link to
    // a file as a regular file.
    const fs::file_status status = it->symlink_status();
    if (fs::is_symlink(status)) {
      snapshot[name] = "-> " + fs::read_symlink(it->path()).string();
    } else if (fs::is_regular_file(status) && name.ends_with("-shm")) {
      snapshot[name] = "<index of a log>";
    } else if (fs::is_regular_file(status)) {
      snapshot[name] = std::to_string(fs::file_size(it->path())) + " bytes, hash " +
                       std::to_string(HashOfFile(it->path()));
    } else {
      snapshot[name] = fs::is_directory(status) ? "<dir>" : "<other>";
    }
  }
  return snapshot;
}

}  // namespace selvora::testing

namespace selvora::testing {

std::string ChangesBetween(const Snapshot& before, const Snapshot& after) {
  std::string changes;
  for (const auto& [name, was] : before) {
    const auto now = after.find(name);
    if (now == after.end()) {
      changes += name + ": removed\n";
    } else if (now->second != was) {
      changes += name + ": " + was + " -> " + now->second + "\n";
    }
  }
  // Names in both snapshots were compared above, so only new ones are left to report.
  for (const auto& [name, is] : after) {
    if (!before.count(name)) changes += name + ": created (" + is + ")\n";
  }
  return changes;
}

}  // namespace selvora::testing
