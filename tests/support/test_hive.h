// A fresh, private registry for one test, on whichever backend this build
// uses, never the user's own forecasts:
// - Windows: HKEY_LOCAL_MACHINE is redirected, for this process only, to a
//   new key of the test's own under HKEY_CURRENT_USER (RegOverridePredefKey),
//   so the program's key "SOFTWARE\DERIVIDIDE" that the test reads and
//   writes lies inside it; the test key is deleted afterwards. When the
//   redirection cannot be made the fixture refuses to run instead of falling
//   back to the machine's real key.
// - Elsewhere: an emulated hive in a new temporary folder.
// RawValue shows a value as the registry holds it, bytes and type, without
// going through TRegistry.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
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
  // Whether the program's key exists; looks without creating it.
  bool ProgramKeyExists() const;

  struct Raw {
    std::uint32_t type;
    std::vector<unsigned char> data;
    Text name;  // spelling as stored
  };
  std::optional<Raw> RawValue(TextView name) const;

  // Hands `read` an accessor on the program's key, opened as the store
  // opens it, whose reads fail as this registry fails them: on Windows the
  // key is deleted under the accessor's handle (it and its values are gone
  // afterwards); the hive is held by another connection with an exclusive
  // lock for as long as `read` runs.
  void WithFailingReads(const std::function<void(TRegistry&)>& read) const;
  // Hands `read` an accessor, opened as the store opens it, on a store that
  // cannot be verified: on Windows the program's key may not be read by
  // anyone (its security denies every access); elsewhere a copy of the hive
  // whose pages are damaged where no read looks, opened for the first time
  // by this process.
  void WithUnverifiableStore(const std::function<void(TRegistry&)>& read) const;

#if !defined(_WIN32)
  const std::filesystem::path& Folder() const { return folder_; }
  const std::filesystem::path& File() const { return file_; }

 private:
  std::filesystem::path folder_;
  std::filesystem::path file_;
#else
 private:
  std::wstring testKey_;
#endif
};

#if !defined(_WIN32)
// The store the program uses, on the given hive file.
ForecastStore StoreOn(const std::filesystem::path& hive,
                      TRegistry::HiveAccess access = TRegistry::HiveAccess::ReadWrite);
#endif

}  // namespace selvora::testing
