/*
 * Gives each test a private registry, built on the Windows registry or on an emulated hive file as
 * the platform decides at compile time. The key helpers and Store are shared and reach the backend
 * only through Accessor, while RawValue reads the stored data by its own route. Both failure
 * helpers first set up the fault, then call `read` while it lasts. The object must outlive the
 * stores and accessors it hands out, since its destructor removes the data under them.
 */
#include "test_hive.h"

#include <stdexcept>

#if defined(_WIN32)
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <string>
#else
#include <stdlib.h>

#include "registry_common.h"
#include "registry_fold.h"
#include "support/files.h"
#include "support/sqlite_file.h"
#endif

namespace selvora::testing {

// Creates the key when it is missing. Throwing here keeps a failed open from surfacing later as a
// puzzling read or write result.
std::unique_ptr<TRegistry> TestHive::OpenProgramKey() const {
  auto accessor = Accessor();
  accessor->SetRootKey(RegistryRoot::LocalMachine);
  if (!accessor->OpenKey(ForecastStore::kKey, true)) throw std::runtime_error("cannot open the test key");
  return accessor;
}

bool TestHive::ProgramKeyExists() const {
  auto accessor = Accessor();
  accessor->SetRootKey(RegistryRoot::LocalMachine);
  // Creating must stay off, or the question would make its own answer true.
  return accessor->OpenKey(ForecastStore::kKey, /*canCreate=*/false);
}

ForecastStore TestHive::Store() const {
  // The lambda holds this object's address and makes a new accessor at each call. A fixture should
  // therefore declare the hive before the store, so that the store is destroyed first.
  return ForecastStore([this]() -> std::unique_ptr<RegistryAccessor> { return Accessor(); });
}

#if defined(_WIN32)

TestHive::TestHive() {
  // The process id keeps test processes running side by side apart: process 4120 at tick 90500
  // gets a key ending in "4120-90500".
  testKey_ = L"Software\\Selvora tests\\" + std::to_wstring(GetCurrentProcessId()) + L"-" +
             std::to_wstring(GetTickCount64());
  HKEY key = nullptr;
  if (RegCreateKeyExW(HKEY_CURRENT_USER, testKey_.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, nullptr,
                      &key, nullptr) != ERROR_SUCCESS) {
    throw std::runtime_error("cannot create the test's own registry key");
  }
  const LONG redirected = RegOverridePredefKey(HKEY_LOCAL_MACHINE, key);
  // The system keeps its own reference to the redirected key, so this handle can be closed whether
  // or not the call succeeded.
  RegCloseKey(key);
  if (redirected != ERROR_SUCCESS) {
    RegDeleteTreeW(HKEY_CURRENT_USER, testKey_.c_str());
    // Never fall back to the machine's real key: it holds the user's forecasts.
    throw std::runtime_error("cannot redirect HKEY_LOCAL_MACHINE to a test key; refusing to touch the real one");
  }
}

TestHive::~TestHive() {
  // Ends the redirection before its target is deleted. The deletes go through HKEY_CURRENT_USER,
  // which was never redirected.
  RegOverridePredefKey(HKEY_LOCAL_MACHINE, nullptr);
  RegDeleteTreeW(HKEY_CURRENT_USER, testKey_.c_str());
  RegDeleteKeyW(HKEY_CURRENT_USER, L"Software\\Selvora tests");  // only when no other test's key is left
}

std::unique_ptr<TRegistry> TestHive::Accessor() const { return std::make_unique<TRegistry>(); }

void TestHive::WithUnverifiableStore(const std::function<void(TRegistry&)>& read) const {
  // The returned accessor is dropped at once; the call is here to make sure the key exists for
  // RegOpenKeyExW below.
  OpenProgramKey();
  // Owner and everyone else denied: a security descriptor with an empty DACL.
  SECURITY_DESCRIPTOR denied;
  ACL empty;
  HKEY key = nullptr;
  if (!InitializeSecurityDescriptor(&denied, SECURITY_DESCRIPTOR_REVISION) ||
      !InitializeAcl(&empty, sizeof empty, ACL_REVISION) || !SetSecurityDescriptorDacl(&denied, TRUE, &empty, FALSE) ||
      RegOpenKeyExW(HKEY_LOCAL_MACHINE, L"SOFTWARE\\DERIVIDIDE", 0, WRITE_DAC, &key) != ERROR_SUCCESS) {
    throw std::runtime_error("cannot open the program's key to change its security");
  }
  const LONG set = RegSetKeySecurity(key, DACL_SECURITY_INFORMATION, &denied);
  RegCloseKey(key);
  if (set != ERROR_SUCCESS) throw std::runtime_error("cannot deny access to the program's key");
  TRegistry accessor;
  accessor.SetRootKey(RegistryRoot::LocalMachine);
  // Tries all access first, then read only. Neither result is checked, because `read` must get the
  // accessor even when both are refused.
  if (!accessor.OpenKey(ForecastStore::kKey, true)) {
    accessor.OpenExistingKey(ForecastStore::kKey, RegistryAccessor::KeyRights::Read);
  }
  read(accessor);
  // The owner may always change the security again: a null DACL lets the
  // test's key be deleted afterwards.
  SECURITY_DESCRIPTOR open;
  if (InitializeSecurityDescriptor(&open, SECURITY_DESCRIPTOR_REVISION) &&
      SetSecurityDescriptorDacl(&open, TRUE, nullptr, FALSE) &&
      RegOpenKeyExW(HKEY_LOCAL_MACHINE, L"SOFTWARE\\DERIVIDIDE", 0, WRITE_DAC, &key) == ERROR_SUCCESS) {
    RegSetKeySecurity(key, DACL_SECURITY_INFORMATION, &open);
    RegCloseKey(key);
  }
}

void TestHive::WithFailingReads(const std::function<void(TRegistry&)>& read) const {
  // Must be opened before the delete, as `read` needs a handle that was valid once.
  const auto opened = OpenProgramKey();
  // The key itself goes too: a handle to a deleted key answers every query
  // with ERROR_KEY_DELETED.
  if (RegDeleteTreeW(HKEY_LOCAL_MACHINE, L"SOFTWARE\\DERIVIDIDE") != ERROR_SUCCESS || ProgramKeyExists()) {
    throw std::runtime_error("cannot delete the program's key under the test's redirection");
  }
  read(*opened);
}

std::optional<TestHive::Raw> TestHive::RawValue(TextView name) const {
  HKEY key = nullptr;
  if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, L"SOFTWARE\\DERIVIDIDE", 0, KEY_READ, &key) != ERROR_SUCCESS) return {};
  const Text wanted(name);
  std::optional<Raw> found;
  // Enumerate, so the stored spelling of the name is seen too.
  for (DWORD i = 0;; ++i) {
    std::vector<wchar_t> valueName(32768);
    // In and out: the call replaces the capacity with the name's length without its terminator, so
    // it has to be set again for each value.
    DWORD nameLength = static_cast<DWORD>(valueName.size());
    DWORD type = 0, size = 0;
    if (RegEnumValueW(key, i, valueName.data(), &nameLength, nullptr, &type, nullptr, &size) != ERROR_SUCCESS) break;
    // An ordinal comparison that ignores case: "JÜRGENMÄRZ" finds "JürgenMärz", but "Jurgen" does
    // not find "Jürgen".
    if (CompareStringOrdinal(valueName.data(), static_cast<int>(nameLength),
                             reinterpret_cast<const wchar_t*>(wanted.c_str()), static_cast<int>(wanted.size()),
                             TRUE) != CSTR_EQUAL) {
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
  // mkdtemp replaces the X's in place, so the string must be writable and afterwards holds the
  // real folder name.
  std::string pattern = (std::filesystem::temp_directory_path() / "selvora-hive-XXXXXX").string();
  if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  folder_ = pattern;
  // Only the path is set; no file is created here, so the hive starts out missing.
  file_ = folder_ / "machine-hive.sqlite3";
}

TestHive::~TestHive() {
  std::error_code ec;
  // A test may have taken away rights on the folder, which would stop remove_all. The error code
  // keeps both calls from throwing out of the destructor.
  std::filesystem::permissions(folder_, std::filesystem::perms::owner_all, std::filesystem::perm_options::add, ec);
  std::filesystem::remove_all(folder_, ec);
}

std::unique_ptr<TRegistry> TestHive::Accessor() const { return std::make_unique<TRegistry>(file_); }

ForecastStore StoreOn(const std::filesystem::path& hive, TRegistry::HiveAccess access) {
  // Path and access mode are captured by value, so this store does not depend on the caller's
  // variables.
  return ForecastStore([hive, access] { return std::make_unique<TRegistry>(hive, access); });
}

void TestHive::WithFailingReads(const std::function<void(TRegistry&)>& read) const {
  // Opened without the create flag, so the hive file must exist already, for example from an
  // earlier save. Being declared before the accessor, the holder is also destroyed after it.
  const SqliteFile holder(file_, SQLITE_OPEN_READWRITE);
  // In SQLite's WAL mode BEGIN EXCLUSIVE alone would still let readers in; the exclusive locking
  // mode keeps them out. No COMMIT follows, so the update is rolled back when the connection
  // closes.
  holder.Exec("PRAGMA locking_mode = EXCLUSIVE; BEGIN EXCLUSIVE; UPDATE hive_key SET root = root || ''");
  TRegistry accessor(file_);
  accessor.SetRootKey(RegistryRoot::LocalMachine);
  accessor.OpenKey(ForecastStore::kKey, /*canCreate=*/true);  // fails: the store does not look either
  read(accessor);
}

void TestHive::WithUnverifiableStore(const std::function<void(TRegistry&)>& read) const {
  // Room no read needs: pages of a table the program never reads, then
  // damaged. The header stays as it is.
  RunSql(file_,
         "CREATE TABLE unread(x); WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 8) "
         "INSERT INTO unread SELECT zeroblob(3000) FROM n");
  std::string bytes = ReadBytes(file_);
  const std::size_t page = 4096;
  // Overwrites the last 8,192 bytes: in a file of 40,960 bytes, offsets 32,768 to 40,959. The
  // subtraction would wrap on a file shorter than two pages, but the eight rows of 3,000 bytes
  // added above rule that out.
  for (std::size_t at = bytes.size() - 2 * page; at < bytes.size(); ++at) bytes[at] = '\xA5';
  // The damage goes to a second path, so the test's own hive file keeps its intact pages.
  const std::filesystem::path copy = folder_ / "unverified.sqlite3";
  WriteBytes(copy, bytes);
  TRegistry accessor(copy);
  accessor.SetRootKey(RegistryRoot::LocalMachine);
  accessor.OpenKey(ForecastStore::kKey, /*canCreate=*/true);  // fails: the store does not look either
  read(accessor);
}

std::optional<TestHive::Raw> TestHive::RawValue(TextView name) const {
  // Looks the value up by the registry's folding of its name, reading the
  // rows directly rather than trusting the backend's fold column.
  const SqliteFile db(file_, SQLITE_OPEN_READONLY);
  SqliteStatement st(db, "SELECT name, type, data FROM hive_value");
  // Both sides are folded, so any spelling of the name finds the row, and the result carries the
  // stored one.
  const Text wanted = registry::Fold(name);
  while (st.Row()) {
    const auto* n = static_cast<const unsigned char*>(sqlite3_column_blob(st.get(), 0));
    const Text stored = registry::DecodeText(n, static_cast<std::size_t>(sqlite3_column_bytes(st.get(), 0)));
    if (registry::Fold(stored) != wanted) continue;
    // SQLite returns a null pointer for an empty blob; with a length of 0 the range below is then
    // simply empty. The bytes are copied because the pointer does not outlast the statement.
    const auto* d = static_cast<const unsigned char*>(sqlite3_column_blob(st.get(), 2));
    return Raw{static_cast<std::uint32_t>(sqlite3_column_int64(st.get(), 1)),
               std::vector<unsigned char>(d, d + sqlite3_column_bytes(st.get(), 2)), stored};
  }
  return {};
}

#endif

}  // namespace selvora::testing
