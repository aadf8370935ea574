// A private folder for one fuzzing process, removed when the process ends.
#pragma once

#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

namespace selvora::fuzz {

class ScratchFolder {
 public:
  ScratchFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "selvora-fuzz-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) std::abort();
    folder_ = pattern;
  }
  ~ScratchFolder() {
    std::error_code ec;
    std::filesystem::remove_all(folder_, ec);
  }
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;

  // The hive file in the folder, with its SQLite side files removed.
  std::filesystem::path FreshHive() const {
    const std::filesystem::path hive = folder_ / "machine-hive.sqlite3";
    std::error_code ec;
    for (const char* suffix : {"", "-wal", "-shm", "-journal"}) std::filesystem::remove(hive.string() + suffix, ec);
    return hive;
  }

 private:
  std::filesystem::path folder_;
};

}  // namespace selvora::fuzz
