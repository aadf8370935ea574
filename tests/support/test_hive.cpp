#include "test_hive.h"

#include <stdexcept>

#if defined(_WIN32)
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#else
#include <sqlite3.h>
#include <stdlib.h>
#endif

namespace selvora::testing {

std::unique_ptr<TRegistry> TestHive::OpenProgramKey() const {
  auto accessor = Accessor();
  accessor->SetRootKey(RegistryRoot::LocalMachine);
  if (!accessor->OpenKey(ForecastStore::kKey, true)) throw std::runtime_error("cannot open the test key");
  return accessor;
}

ForecastStore TestHive::Store() const {
  return ForecastStore([this]() -> std::unique_ptr<RegistryAccessor> { return Accessor(); });
}

#if defined(_WIN32)

namespace {
void DeleteProgramKey() { RegDeleteTreeW(HKEY_LOCAL_MACHINE, L"SOFTWARE\\DERIVIDIDE"); }
}  // namespace

TestHive::TestHive() { DeleteProgramKey(); }
TestHive::~TestHive() { DeleteProgramKey(); }

std::unique_ptr<TRegistry> TestHive::Accessor() const { return std::make_unique<TRegistry>(); }

std::optional<TestHive::Raw> TestHive::RawValue(TextView name) const {
  HKEY key = nullptr;
  if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, L"SOFTWARE\\DERIVIDIDE", 0, KEY_READ, &key) != ERROR_SUCCESS) return {};
  const Text wanted(name);
  std::optional<Raw> found;
  // Enumerate, so the stored spelling of the name is seen too.
  for (DWORD i = 0;; ++i) {
    std::vector<wchar_t> valueName(32768);
    DWORD nameLength = static_cast<DWORD>(valueName.size());
    DWORD type = 0, size = 0;
    if (RegEnumValueW(key, i, valueName.data(), &nameLength, nullptr, &type, nullptr, &size) != ERROR_SUCCESS) break;
    if (CompareStringOrdinal(valueName.data(), static_cast<int>(nameLength), reinterpret_cast<const wchar_t*>(wanted.c_str()),
                             static_cast<int>(wanted.size()), TRUE) != CSTR_EQUAL) {
      continue;
    }
    Raw raw{type, std::vector<unsigned char>(size), Text(valueName.begin(), valueName.begin() + nameLength)};
    RegQueryValueExW(key, valueName.data(), nullptr, &type, raw.data.data(), &size);
    found = std::move(raw);
    break;
  }
  RegCloseKey(key);
  return found;
}

#else

TestHive::TestHive() {
  std::string pattern = (std::filesystem::temp_directory_path() / "selvora-hive-XXXXXX").string();
  if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  folder_ = pattern;
  file_ = folder_ / "machine-hive.sqlite3";
}

TestHive::~TestHive() {
  std::error_code ec;
  std::filesystem::permissions(folder_, std::filesystem::perms::owner_all, std::filesystem::perm_options::add, ec);
  std::filesystem::remove_all(folder_, ec);
}

std::unique_ptr<TRegistry> TestHive::Accessor() const { return std::make_unique<TRegistry>(file_); }

void TestHive::Settle() const {
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(file_.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK) {
    sqlite3_exec(db, "PRAGMA wal_checkpoint(TRUNCATE)", nullptr, nullptr, nullptr);
  }
  sqlite3_close(db);
}

std::optional<TestHive::Raw> TestHive::RawValue(TextView name) const {
  // Looks the value up by its stored spelling or, failing that, by any
  // spelling: the fold column is the backend's business, not the test's.
  sqlite3* db = nullptr;
  std::optional<Raw> found;
  if (sqlite3_open_v2(file_.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, "SELECT name, type, data FROM hive_value", -1, &st, nullptr) == SQLITE_OK) {
      while (sqlite3_step(st) == SQLITE_ROW) {
        const auto* n = static_cast<const unsigned char*>(sqlite3_column_blob(st, 0));
        const int nBytes = sqlite3_column_bytes(st, 0);
        Text stored;
        for (int i = 0; i + 1 < nBytes; i += 2) stored += static_cast<char16_t>(n[i] | (n[i + 1] << 8));
        Text a = stored, b(name);
        auto lower = [](Text& t) {
          for (auto& c : t) c = (c >= u'A' && c <= u'Z') ? static_cast<char16_t>(c + 32) : c;
        };
        lower(a);
        lower(b);
        if (a != b) continue;
        const auto* d = static_cast<const unsigned char*>(sqlite3_column_blob(st, 2));
        found = Raw{static_cast<std::uint32_t>(sqlite3_column_int64(st, 1)),
                    std::vector<unsigned char>(d, d + sqlite3_column_bytes(st, 2)), stored};
        break;
      }
    }
    sqlite3_finalize(st);
  }
  sqlite3_close(db);
  return found;
}

#endif

}  // namespace selvora::testing
