// Whole files as bytes, for tests that damage a hive or prove that nothing
// changed: read, write, hash, and a snapshot of a folder's files.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>

namespace selvora::testing {

// The file's bytes ("" when it does not exist).
std::string ReadBytes(const std::filesystem::path& file);
// Replaces the file's contents; throws when it cannot be written.
void WriteBytes(const std::filesystem::path& file, const std::string& bytes);
// FNV-1a over the file's bytes (a missing file hashes as an empty one).
std::uint64_t HashOfFile(const std::filesystem::path& file);

// Every entry below a folder (not following links) by relative path: size
// and hash of regular files, the target of links, "<dir>" and "<other>"
// otherwise. Two equal snapshots: nothing was created, removed or changed.
// An SQLite "-shm" file counts by its presence only: it is the index of a
// log that any reader rebuilds, no data of its own.
using Snapshot = std::map<std::string, std::string>;
Snapshot SnapshotOf(const std::filesystem::path& folder);
// The entries that differ, one per line ("" when none), for test messages.
std::string ChangesBetween(const Snapshot& before, const Snapshot& after);

}  // namespace selvora::testing
