// The store when SQLite cannot be loaded (a broken installation): the
// program loads it only when a hive is first opened, so this is found then,
// not at start. Runs with a stand-in libsqlite3.so.0 that holds none of
// SQLite's functions first on the library path (see CMakeLists.txt); the
// test itself does not link SQLite. A month pick and a save must fail with
// the usual German messages, never crash, find "nothing stored" or report
// success, and nothing may be created.
#include <gtest/gtest.h>

#include <dlfcn.h>
#include <stdlib.h>

#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>

#include "TRegistry.h"
#include "forecast_store.h"

namespace selvora {
namespace {

class StoreWithoutSqlite : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (std::filesystem::temp_directory_path() / "selvora-no-sqlite-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    folder_ = pattern;
  }
  void TearDown() override {
    std::error_code ec;
    std::filesystem::remove_all(folder_, ec);
  }

  ForecastStore Store() const {
    const std::filesystem::path hive = folder_ / "machine-hive.sqlite3";
    return ForecastStore([hive] { return std::make_unique<TRegistry>(hive); });
  }

  std::filesystem::path folder_;
};

TEST_F(StoreWithoutSqlite, TheStandInIsWhatTheProgramWouldLoad) {
  // Without this the other tests would pass against the real SQLite.
  void* library = dlopen("libsqlite3.so.0", RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(library, nullptr) << dlerror();
  EXPECT_NE(dlsym(library, "selvora_not_sqlite"), nullptr);
  EXPECT_EQ(dlsym(library, "sqlite3_open_v2"), nullptr);
  dlclose(library);
}

TEST_F(StoreWithoutSqlite, SaveFailsWithTheSaveErrorAndCreatesNothing) {
  const ForecastStore store = Store();
  try {
    store.Save(u"AnnaMai - 2013", u"5;5;5;5;5;5;5;5;5;5;5;5;5;5;5;5;5;5");
    ADD_FAILURE() << "a save without SQLite reported success";
  } catch (const ERegistryException& e) {
    EXPECT_EQ(e.Message(), u"Fehler beim Setzen der Daten für 'AnnaMai - 2013'");
  }
  EXPECT_TRUE(std::filesystem::is_empty(folder_)) << "something was created without SQLite";
}

TEST_F(StoreWithoutSqlite, MonthPickFailsLoudlyInsteadOfFindingNothing) {
  // Telling the user at the month pick, before a calculation that could
  // never be saved.
  try {
    const Text found = Store().Load(u"AnnaMai - 2013");
    ADD_FAILURE() << "a hive that could not be reached read as " << found.size() << " characters";
  } catch (const ERegistryException& e) {
    EXPECT_EQ(e.Message(), u"Fehler beim Lesen der Daten für 'AnnaMai - 2013'");
  }
  EXPECT_TRUE(std::filesystem::is_empty(folder_));
}

}  // namespace
}  // namespace selvora
