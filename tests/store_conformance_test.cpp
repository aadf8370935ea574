// The forecast store on this build's registry backend. The same suite runs
// on Linux against the emulated hive and on Windows (Wine in CI) against the
// real registry; passing on both is how we know the emulation is faithful.
#include <gtest/gtest.h>

#include "TRegistry.h"
#include "forecast_store.h"
#include "support/test_hive.h"

namespace selvora {
namespace {

using testing::TestHive;

// Eighteen digits, so 19 UTF-16 units with the terminating zero, and 19 * 2 = 38 bytes once
// stored; the raw size and offset checks below depend on this length.
constexpr TextView kForecast = u"012345678876543210";

// hive has to stay declared before store, since members are initialised in declaration order and
// store is made from hive. GoogleTest builds a new fixture for each test, so no store object is
// carried from one test to the next.
class StoreConformance : public ::testing::Test {
 protected:
  TestHive hive;
  ForecastStore store = hive.Store();
};

TEST_F(StoreConformance, MissingValueLoadsEmptyAndCreatesTheKey) {
  // Checked before the load, because Load creates the key itself and would hide one that was
  // already there.
  ASSERT_FALSE(hive.ProgramKeyExists()) << "a fresh registry has no program key";
  EXPECT_EQ(store.Load(u"AnnaMärz - 2012"), u"");
  EXPECT_TRUE(hive.ProgramKeyExists()) << "the load created the key";
}

TEST_F(StoreConformance, SaveStoresATerminatedUtf16TextOf38Bytes) {
  store.Save(u"AnnaMärz - 2012", kForecast);
  EXPECT_EQ(store.Load(u"AnnaMärz - 2012"), kForecast);
  const auto raw = hive.RawValue(u"AnnaMärz - 2012");
  ASSERT_TRUE(raw);
  EXPECT_EQ(raw->type, 1u) << "REG_SZ";
  ASSERT_EQ(raw->data.size(), 38u);
  // Low byte first: digit n, counted from 0, starts at byte 2 * n. The last digit, n = 17, is
  // therefore at 34, and the terminating zero unit fills 36 and 37.
  EXPECT_EQ(raw->data[0], '0');
  EXPECT_EQ(raw->data[1], 0);
  EXPECT_EQ(raw->data[34], '0');
  EXPECT_EQ(raw->data[36], 0);
  EXPECT_EQ(raw->data[37], 0);
}

TEST_F(StoreConformance, SecondSaveReplacesTheFirst) {
  store.Save(u"AnnaMai - 2013", kForecast);
  store.Save(u"AnnaMai - 2013", u"888888888000000000");
  EXPECT_EQ(store.Load(u"AnnaMai - 2013"), u"888888888000000000");
}

// A record name is the first name run straight into the month, so a first name of "Anna" plus a
// blank gives "Anna Mai - 2013". Both directions are checked: the blank name finds nothing at
// first, and saving under it leaves the other forecast alone.
TEST_F(StoreConformance, TrailingBlanksNameAnotherValue) {
  store.Save(u"AnnaMai - 2013", kForecast);
  EXPECT_EQ(store.Load(u"Anna Mai - 2013"), u"");
  store.Save(u"Anna Mai - 2013", u"111111111111111111");
  EXPECT_EQ(store.Load(u"AnnaMai - 2013"), kForecast);
}

TEST_F(StoreConformance, NamesCompareWithoutCaseAndKeepTheirFirstSpelling) {
  store.Save(u"JürgenMärz - 2012", kForecast);
  EXPECT_EQ(store.Load(u"JÜRGENMÄRZ - 2012"), kForecast);
  store.Save(u"jürgenmärz - 2012", u"222222222222222222");
  EXPECT_EQ(store.Load(u"JürgenMärz - 2012"), u"222222222222222222");
  // The second save used the lower-case spelling and replaced the data, but the name must still be
  // the one the first save wrote.
  EXPECT_EQ(hive.RawValue(u"JürgenMärz - 2012")->name, u"JürgenMärz - 2012");
  EXPECT_EQ(store.Load(u"JurgenMärz - 2012"), u"") << "no accent folding";
}

TEST_F(StoreConformance, ValueOfAnotherTypeRaisesTheDataTypeError) {
  hive.OpenProgramKey()->WriteInteger(u"AnnaMai - 2013", 42);
  const unsigned char bytes[] = {1, 2, 3};
  hive.OpenProgramKey()->WriteBinaryData(u"BertaMai - 2013", bytes, sizeof bytes);
  for (const Text name : {u"AnnaMai - 2013", u"BertaMai - 2013"}) {
    try {
      store.Load(name);
      // ADD_FAILURE lets the loop go on to the binary value; FAIL would leave the test after the
      // integer.
      ADD_FAILURE() << "no error for a non-text value";
    } catch (const ERegistryException& e) {
      EXPECT_EQ(e.Message(), u"Ungültiger Datentyp für '" + name + u"'");
    }
  }
}

// A missing value loads as empty text without an error, so a value that exists with zero bytes
// must stay distinguishable from it: present in the raw read, and refused by Load because of its
// type.
TEST_F(StoreConformance, EmptyBinaryValueIsStoredAsTheRegistryStoresIt) {
  hive.OpenProgramKey()->WriteBinaryData(u"LeerMai - 2013", nullptr, 0);
  const auto raw = hive.RawValue(u"LeerMai - 2013");
  ASSERT_TRUE(raw) << "an empty REG_BINARY is a value like any other";
  EXPECT_EQ(raw->type, 3u) << "REG_BINARY";
  EXPECT_TRUE(raw->data.empty());
  EXPECT_THROW(store.Load(u"LeerMai - 2013"), ERegistryException) << "and it is not text";
}

TEST_F(StoreConformance, ExpandableTextAndOddForeignDataReadAsText) {
  hive.OpenProgramKey()->WriteExpandString(u"AnnaMai - 2013", kForecast);
  EXPECT_EQ(store.Load(u"AnnaMai - 2013"), kForecast);
  hive.OpenProgramKey()->WriteString(u"BertaMai - 2013", Text(u"12345\0"
                                                              u"678",
                                                              9));
  EXPECT_EQ(store.Load(u"BertaMai - 2013"), u"12345") << "text ends at its first zero";
}

// "Could not look" is never "nothing stored": a read the registry cannot
// answer raises the read error, naming the record, so the month pick does not
// invite a calculate that would replace the stored forecast.
TEST_F(StoreConformance, ReadThatFailsRaisesTheReadErrorNeverNothingStored) {
  store.Save(u"AnnaMai - 2013", kForecast);
  hive.WithFailingReads([](TRegistry& accessor) {
    try {
      const Text got = accessor.ReadString(u"AnnaMai - 2013");
      ADD_FAILURE() << "a failed read gave " << got.size() << " characters instead of the read error";
    } catch (const ERegistryException& e) {
      EXPECT_EQ(e.Message(), u"Fehler beim Lesen der Daten für 'AnnaMai - 2013'");
    }
    EXPECT_THROW(accessor.ReadString(u"BerndMai - 2013"), ERegistryException) << "a name never saved alike";
  });
}

// A store that cannot be verified (a hive that fails its check, a key no one
// may read) is not an empty one either: the read error, for every name.
TEST_F(StoreConformance, StoreThatCannotBeVerifiedRaisesTheReadError) {
  store.Save(u"AnnaMai - 2013", kForecast);
  hive.WithUnverifiableStore([](TRegistry& accessor) {
    for (const TextView name : {u"AnnaMai - 2013", u"BerndMai - 2013"}) {
      try {
        const Text got = accessor.ReadString(name);
        ADD_FAILURE() << "an unverifiable store gave " << got.size() << " characters instead of the read error";
      } catch (const ERegistryException& e) {
        EXPECT_EQ(e.Message(), u"Fehler beim Lesen der Daten für '" + Text(name) + u"'");
      }
    }
    EXPECT_THROW(accessor.WriteString(u"AnnaMai - 2013", u"000000000000000000"), ERegistryException);
  });
}

struct NameCase {
  const char* name;
  Text firstName;
};
// GoogleTest finds this by argument lookup and prints the short case name in failures instead of
// the raw contents of the struct.
void PrintTo(const NameCase& c, std::ostream* os) { *os << c.name; }

// WithParamInterface adds only the parameter. TestWithParam would bring in a second
// ::testing::Test base beside the one from StoreConformance and make its members ambiguous.
class StoreNames : public StoreConformance, public ::testing::WithParamInterface<NameCase> {};

TEST_P(StoreNames, RoundTripExactly) {
  const Text record = GetParam().firstName + u"Mai - 2013";
  store.Save(record, kForecast);
  EXPECT_EQ(store.Load(record), kForecast);
  const auto raw = hive.RawValue(record);
  ASSERT_TRUE(raw);
  EXPECT_EQ(raw->name, record);
}

INSTANTIATE_TEST_SUITE_P(Names, StoreNames,
                         ::testing::Values(NameCase{"Blank", u" "}, NameCase{"Backslashes", u"a\\b\\\\c\\"},
                                           NameCase{"SqlFragment", u"x'); DROP TABLE hive_value; --"},
                                           NameCase{"FormatDirectives", u"%s%n%1%2"},
                                           NameCase{"Markup", u"<b>x</b><img src=x>"}, NameCase{"Emoji", u"Anna 😀"},
                                           NameCase{"LoneSurrogate", Text(u"a\xD800z")},
                                           NameCase{"ControlCharacters", Text(u"a\x01\x1F\tb")},
                                           NameCase{"LongestName", Text(TRegistry::kMaxValueNameLength - 10, u'x')}),
                         [](const auto& info) { return info.param.name; });

TEST_F(StoreConformance, NameLongerThanTheRegistryAllowsCannotBeSaved) {
  const Text record = Text(TRegistry::kMaxValueNameLength - 9, u'x') + u"Mai - 2013";  // 16,384
  try {
    store.Save(record, kForecast);
    FAIL() << "a 16,384-character name must not be written";
  } catch (const ERegistryException& e) {
    EXPECT_EQ(e.Message(), u"Fehler beim Setzen der Daten für '" + record + u"'");
  }
  // Loading under the overlong name reports nothing stored rather than an error, unlike saving
  // under it.
  EXPECT_EQ(store.Load(record), u"");
  EXPECT_THROW(store.Save(Text(1'000'000, u'y'), kForecast), ERegistryException);
}

#if defined(_WIN32)
// For a user who may not open the key for all access the accessor opens the
// existing key with fewer rights. The registry holds a key to the rights it
// was opened with (Wine too, though it lets anyone open anything): a key
// opened to read refuses writes, and nothing is created on the way.
TEST_F(StoreConformance, KeyOpenedWithFewerRightsDoesOnlyWhatTheyAllow) {
  using Rights = RegistryAccessor::KeyRights;
  const auto open = [this](Rights rights) {
    auto accessor = hive.Accessor();
    accessor->SetRootKey(RegistryRoot::LocalMachine);
    // std::move is only a cast here: make_pair takes references, so accessor is moved from after
    // OpenExistingKey has returned, whichever argument is evaluated first.
    return std::make_pair(accessor->OpenExistingKey(ForecastStore::kKey, rights), std::move(accessor));
  };
  EXPECT_FALSE(open(Rights::ReadAndSetValues).first) << "a missing key is not created";
  EXPECT_FALSE(hive.ProgramKeyExists());

  // This save creates the key, which the opens below need because they never create one.
  store.Save(u"AnnaMai - 2013", kForecast);
  {
    auto [opened, reader] = open(Rights::Read);
    ASSERT_TRUE(opened);
    EXPECT_EQ(reader->ReadString(u"AnnaMai - 2013"), kForecast);
    // The text differs from kForecast so that the load below would show a write that got through.
    EXPECT_THROW(reader->WriteString(u"AnnaMai - 2013", u"000000000000000000"), ERegistryException);
  }
  EXPECT_EQ(store.Load(u"AnnaMai - 2013"), kForecast) << "nothing written";
  {
    auto [opened, writer] = open(Rights::ReadAndSetValues);
    ASSERT_TRUE(opened);
    writer->WriteString(u"BerndMai - 2013", kForecast);
  }
  EXPECT_EQ(store.Load(u"BerndMai - 2013"), kForecast);
}
#endif

}  // namespace
}  // namespace selvora
