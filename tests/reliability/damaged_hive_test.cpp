// A hive whose pages are damaged deep inside, not just in the header (see
// tests/hive_file_test.cpp for files that are no hive at all, read-only
// hives and folders that cannot be made). The program must notice before it
// writes: a load gives the stored forecast or the read error, never a wrong
// one and never "nothing stored", a save raises the write error,
// and the file keeps every byte it had.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <random>
#include <utility>
#include <vector>

#include "forecast.h"
#include "hive_probe.h"
#include "support/test_hive.h"

namespace selvora::reliability {
namespace {

namespace fs = std::filesystem;

constexpr int kRecords = 3000;
constexpr int kLoadEvery = 10;  // a leaf page holds about thirty records: every page is asked

Text NameOf(int i) { return RecordName(u"Kunde" + DecimalText(i), MonthLabel({2013, 5, 1})); }
Text ForecastOf(int i) { return ForecastFor(static_cast<std::uint64_t>(i) + 1); }

// Where the b-trees of a sound hive lie, so a case can damage a given page.
struct Layout {
  std::uint32_t pageSize;
  std::vector<std::uint32_t> valueLeaves, valueInterior, indexLeaves, keyLeaves;
};

void Scramble(std::string& bytes, const Layout& l, std::uint32_t page) {
  std::mt19937 draw(page);
  const std::size_t at = std::size_t{page - 1} * l.pageSize;
  for (std::size_t i = at; i < at + l.pageSize; ++i) bytes[i] = static_cast<char>(draw());
}
void Zero(std::string& bytes, const Layout& l, std::uint32_t page) {
  std::fill_n(bytes.begin() + static_cast<std::ptrdiff_t>(std::size_t{page - 1} * l.pageSize), l.pageSize, '\0');
}
std::uint32_t Middle(const std::vector<std::uint32_t>& pages) { return pages.at(pages.size() / 2); }

struct DamageCase {
  const char* name;
  void (*damage)(std::string& bytes, const Layout& layout);
};
void PrintTo(const DamageCase& c, std::ostream* os) { *os << c.name; }

class DamagedHive : public ::testing::TestWithParam<DamageCase> {
 protected:
  // One sound hive of a few thousand forecasts, shared by every case; each
  // case damages its own copy. The program makes the hive; the bulk of the
  // forecasts goes in with one transaction, which is much faster than one
  // save each and gives the same pages.
  static void SetUpTestSuite() {
    pristine_ = std::make_unique<testing::TestHive>();
    const fs::path& f = pristine_->File();
    pristine_->Store().Save(NameOf(0), ForecastOf(0));
    std::vector<std::pair<Text, Text>> rest;
    for (int i = 1; i < kRecords; ++i) rest.emplace_back(NameOf(i), ForecastOf(i));
    AddForecasts(f, rest);
    layout_ = {PageSize(f), PagesOf(f, "hive_value", "leaf"), PagesOf(f, "hive_value", "internal"),
               PagesOf(f, "sqlite_autoindex_hive_value_1", "leaf"), PagesOf(f, "hive_key", "leaf")};
  }
  static void TearDownTestSuite() { pristine_.reset(); }

  static inline std::unique_ptr<testing::TestHive> pristine_;
  static inline Layout layout_;
};

TEST_P(DamagedHive, LoadsNoWrongForecastRefusesSavesAndKeepsEveryByte) {
  ASSERT_EQ(pristine_->Store().Load(NameOf(kRecords - 1)), ForecastOf(kRecords - 1));
  ASSERT_GE(layout_.valueLeaves.size(), 50u);
  ASSERT_FALSE(layout_.valueInterior.empty());

  testing::TestHive hive;
  const fs::path& file = hive.File();
  std::string bytes = ReadBytes(pristine_->File());
  GetParam().damage(bytes, layout_);
  WriteBytes(file, bytes);
  const std::uint64_t before = HashOfFile(file);

  const ForecastStore store = StoreOn(file);
  for (int i = 0; i < kRecords; i += kLoadEvery) {
    try {
      const Text got = store.Load(NameOf(i));
      EXPECT_EQ(got, ForecastOf(i)) << ToUtf8(NameOf(i)) << " read as '" << ToUtf8(got) << "'";
    } catch (const ERegistryException& e) {
      EXPECT_EQ(e.Message(), u"Fehler beim Lesen der Daten für '" + NameOf(i) + u"'");
    }
  }
  // A forecast that exists (its page may be the damaged one) and a new one
  // (it would go to a sound page at the end of the table).
  for (const Text& name : {NameOf(kRecords / 2), Text(u"NeuMai - 2013")}) {
    try {
      store.Save(name, ForecastFor(777));
      ADD_FAILURE() << "saving " << ToUtf8(name) << " into a damaged hive must raise";
    } catch (const ERegistryException& e) {
      EXPECT_EQ(e.Message(), u"Fehler beim Setzen der Daten für '" + name + u"'");
    }
  }

  EXPECT_EQ(HashOfFile(file), before) << "the damaged hive must keep every byte";
  for (const char* side : {"-journal", "-wal"}) EXPECT_FALSE(fs::exists(file.string() + side)) << side;
}

INSTANTIATE_TEST_SUITE_P(
    Pages, DamagedHive,
    ::testing::Values(
        DamageCase{"ValueLeafZeroed", [](std::string& b, const Layout& l) { Zero(b, l, Middle(l.valueLeaves)); }},
        DamageCase{"ValueLeafScrambled",
                   [](std::string& b, const Layout& l) { Scramble(b, l, Middle(l.valueLeaves)); }},
        DamageCase{"ValueInteriorScrambled",
                   [](std::string& b, const Layout& l) { Scramble(b, l, l.valueInterior.front()); }},
        DamageCase{"ValueLeafCopiedOverAnother",
                   // Each page sound in itself, but records in the wrong place.
                   [](std::string& b, const Layout& l) {
                     const auto it = std::find(l.valueLeaves.begin(), l.valueLeaves.end(), Middle(l.valueLeaves));
                     const std::size_t from = std::size_t{*it - 1} * l.pageSize;
                     const std::size_t to = std::size_t{*(it + 1) - 1} * l.pageSize;
                     b.replace(to, l.pageSize, b, from, l.pageSize);
                   }},
        DamageCase{"NameIndexLeafScrambled",
                   [](std::string& b, const Layout& l) { Scramble(b, l, Middle(l.indexLeaves)); }},
        DamageCase{"KeyTableZeroed", [](std::string& b, const Layout& l) { Zero(b, l, l.keyLeaves.front()); }},
        DamageCase{"SecondHalfCutOff",
                   [](std::string& b, const Layout& l) { b.resize(b.size() / l.pageSize / 2 * l.pageSize); }}),
    [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace selvora::reliability
