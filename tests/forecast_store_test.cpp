// How the store uses its accessor: one accessor per operation, on the machine
// root, the one key opened with creation allowed, released on every path.
#include <gtest/gtest.h>

#include "forecast_store.h"
#include "support/memory_registry.h"

namespace selvora {
namespace {

using testing::MemoryHive;

// The store's factory lambda captures the fixture and asks hive for an accessor, so hive is
// declared before store: members are destroyed in reverse order, and the hive outlives the store
// that refers to it.
class ForecastStoreTest : public ::testing::Test {
 protected:
  MemoryHive hive;
  ForecastStore store{[this] { return hive.MakeAccessor(); }};

  // The number given here counts failed loads and saves too, since the hive records an open even
  // when it refuses it. ASSERT_EQ leaves only this helper; the test that called it goes on.
  void ExpectOneAccessorPerOperation(int operations) {
    EXPECT_EQ(hive.made, operations);
    EXPECT_EQ(hive.alive, 0) << "every accessor is released";
    ASSERT_EQ(hive.opened.size(), static_cast<std::size_t>(operations));
    for (const Text& key : hive.opened) EXPECT_EQ(key, u"SOFTWARE\\DERIVIDIDE");
    for (RegistryRoot root : hive.roots) EXPECT_EQ(root, RegistryRoot::LocalMachine);
  }
};

TEST_F(ForecastStoreTest, SaveThenLoadRoundTripsAndReleasesEachAccessor) {
  EXPECT_EQ(store.Load(u"AnnaMärz - 2012"), u"") << "never saved";
  store.Save(u"AnnaMärz - 2012", u"012345678012345678");
  store.Save(u"AnnaMärz - 2012", u"888888888000000000");
  EXPECT_EQ(store.Load(u"AnnaMärz - 2012"), u"888888888000000000") << "the second save replaces the first";
  // Four accessors: the load before anything is stored, two saves under one name and the last
  // load.
  ExpectOneAccessorPerOperation(4);
}

TEST_F(ForecastStoreTest, ErrorsLeaveNoAccessorOpen) {
  // The false flag is what makes this load throw; entries that load normally are planted with
  // true.
  hive.values[u"x"] = {false, u""};
  EXPECT_THROW(store.Load(u"x"), ERegistryException);
  hive.writeFails = true;
  try {
    // The message must carry the %s in this name unchanged, so the name may never serve as a
    // format string.
    store.Save(u"Anna%sMai - 2013", u"000000000000000000");
    FAIL() << "save must raise";
  } catch (const ERegistryException& e) {
    EXPECT_EQ(e.Message(), u"Fehler beim Setzen der Daten für 'Anna%sMai - 2013'");
  }
  ExpectOneAccessorPerOperation(2);
}

TEST_F(ForecastStoreTest, KeyThatCannotBeOpenedReadsNothingAndRefusesWrites) {
  // Planted straight into the hive without an accessor, so the count at the end covers the load
  // and the save alone.
  hive.values[u"AnnaMai - 2013"] = {true, u"123456781234567812"};
  hive.openFails = true;
  EXPECT_EQ(store.Load(u"AnnaMai - 2013"), u"") << "even though the value exists";
  EXPECT_THROW(store.Save(u"AnnaMai - 2013", u"000000000000000000"), ERegistryException);
  EXPECT_EQ(hive.values[u"AnnaMai - 2013"].data, u"123456781234567812") << "nothing written";
  ExpectOneAccessorPerOperation(2);
}

// With User Account Control neither a standard user nor an administrator
// who did not elevate may open the machine's key for all access; each
// operation then opens the existing key with just the rights it needs.
TEST(ForecastStoreRights, UserWhoMayNotOpenTheKeyForAllAccess) {
  using Rights = RegistryAccessor::KeyRights;
  struct Row {
    const char* user;
    bool maySetValues;
  };
  for (const Row row : {Row{"may only read: finds the stored forecast, saves nothing", false},
                        Row{"may set values, as the installer lets the Users group: saves too", true}}) {
    SCOPED_TRACE(row.user);
    // A fresh hive for each row, so the rights recorded in openedWith start from nothing.
    MemoryHive hive;
    hive.values[u"AnnaMai - 2013"] = {true, u"123456781234567812"};
    hive.allAccessRefused = true;
    hive.maySetValues = row.maySetValues;
    const ForecastStore store([&hive] { return hive.MakeAccessor(); });

    EXPECT_EQ(store.Load(u"AnnaMai - 2013"), u"123456781234567812") << "a stored forecast is never drawn anew";
    EXPECT_EQ(store.Load(u"BerndMai - 2013"), u"") << "never saved";
    if (row.maySetValues) {
      store.Save(u"BerndMai - 2013", u"000000000888888888");
      EXPECT_EQ(store.Load(u"BerndMai - 2013"), u"000000000888888888");
    } else {
      try {
        store.Save(u"BerndMai - 2013", u"000000000888888888");
        ADD_FAILURE() << "save must raise";
      } catch (const ERegistryException& e) {
        EXPECT_EQ(e.Message(), u"Fehler beim Setzen der Daten für 'BerndMai - 2013'");
      }
      EXPECT_EQ(hive.values.size(), 1U) << "nothing written";
      EXPECT_EQ(store.Load(u"BerndMai - 2013"), u"");
    }
    EXPECT_EQ(hive.values[u"AnnaMai - 2013"].data, u"123456781234567812");
    // Both rows give the same four entries, for load, load, save and load: a refused save is still
    // recorded with the rights it asked for.
    EXPECT_EQ(hive.openedWith,
              (std::vector<Rights>{Rights::Read, Rights::Read, Rights::ReadAndSetValues, Rights::Read}))
        << "loads ask only to read, saves to set values";
    EXPECT_EQ(hive.alive, 0) << "every accessor is released";
  }
}

// Whatever is thrown below, a standard exception or not.
class ForecastStoreFailures : public ForecastStoreTest, public ::testing::WithParamInterface<bool> {};

TEST_P(ForecastStoreFailures, AnyOtherFailureBelowReachesTheUserAsTheGermanMessage) {
  (GetParam() ? hive.platformThrowsNonStandard : hive.platformThrows) = true;
  // The failure stays switched on for both rounds, load first and then save. ADD_FAILURE records a
  // wrong outcome without leaving the test, so the save and the accessor count are still checked
  // after a bad load.
  for (const bool load : {true, false}) {
    try {
      // Save returns nothing, so the load's result is cast to void to give both arms of the
      // conditional one type.
      load ? (void)store.Load(u"AnnaMai - 2013") : store.Save(u"AnnaMai - 2013", u"000000000000000000");
      ADD_FAILURE() << "must raise";
    } catch (const ERegistryException& e) {
      // Handlers are tried from the top, so the expected type comes before the two that report a
      // foreign exception.
      EXPECT_EQ(e.Message(), load ? u"Fehler beim Lesen der Daten für 'AnnaMai - 2013'"
                                  : u"Fehler beim Setzen der Daten für 'AnnaMai - 2013'");
    } catch (const std::exception& e) {
      ADD_FAILURE() << "a bare error reached the user: " << e.what();
    } catch (...) {
      ADD_FAILURE() << "something that is no exception of ours reached the user";
    }
  }
  ExpectOneAccessorPerOperation(2);
}
INSTANTIATE_TEST_SUITE_P(Thrown, ForecastStoreFailures, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "NotAStandardException" : "StandardException"; });

TEST(ERegistryException, MessagesInsertTheNameLiterally) {
  EXPECT_EQ(ERegistryException::InvalidDataType(u"%n%1<b>").Message(), u"Ungültiger Datentyp für '%n%1<b>'");
  // The same message is reachable as a narrow string through what(), with the umlauts of both the
  // sentence and the name kept.
  EXPECT_STREQ(ERegistryException::SetDataFailed(u"Jürgen").what(), "Fehler beim Setzen der Daten für 'Jürgen'");
  EXPECT_EQ(ERegistryException::ReadDataFailed(u"%s").Message(), u"Fehler beim Lesen der Daten für '%s'");
}

}  // namespace
}  // namespace selvora
