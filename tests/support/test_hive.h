// A fresh, private registry for one test, on whichever backend this build
// uses: on Windows the real registry with the program's key deleted before
// and after, elsewhere an emulated hive in a new temporary folder (the user's
// real hive is never touched). RawValue shows a value as the registry holds
// it, bytes and type, without going through TRegistry.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <vector>

#include "TRegistry.h"
#include "forecast_store.h"

namespace selvora::testing {

class TestHive {
 public:
  TestHive();
  ~TestHive();
  TestHive(const TestHive&) = delete;
  TestHive& operator=(const TestHive&) = delete;

  std::unique_ptr<TRegistry> Accessor() const;
  ForecastStore Store() const;
  // The accessor opened on the program's key, as the store opens it.
  std::unique_ptr<TRegistry> OpenProgramKey() const;

  struct Raw {
    std::uint32_t type;
    std::vector<unsigned char> data;
    Text name;  // spelling as stored
  };
  std::optional<Raw> RawValue(TextView name) const;

#if !defined(_WIN32)
  const std::filesystem::path& Folder() const { return folder_; }
  // Folds the write-ahead log back into the database file, so the file alone
  // holds the whole hive (tests that damage the file's bytes start here).
  void Settle() const;
  const std::filesystem::path& File() const { return file_; }

 private:
  std::filesystem::path folder_;
  std::filesystem::path file_;
#endif
};

}  // namespace selvora::testing
