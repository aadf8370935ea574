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

// Every entry below a folder (not following links) by relative path: the
// bytes of regular files, the target of links, "<dir>" and "<other>"
// otherwise. Two equal snapshots: nothing was created, removed or changed.
std::map<std::string, std::string> SnapshotOf(const std::filesystem::path& folder);

}  // namespace selvora::testing
