// Record names from fuzzed input: a date and a first name (any UTF-16 units,
// lone surrogates and zeros included) go through MonthLabel, RecordName,
// ScoreText and ForecastString, and the record makes a round trip through
// the store in a fresh hive. Besides crashes, leaks and undefined behaviour,
// a broken rule below is a finding.
//
// Input: year (4 bytes, little-endian), month (1 byte, signed), day (1 byte),
// then the first name as UTF-16LE (a last odd byte is dropped).
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <stdexcept>
#include <vector>

#include "TRegistry.h"
#include "forecast.h"
#include "forecast_store.h"
#include "fuzz_expect.h"
#include "fuzz_scratch.h"

namespace {

using namespace selvora;

Text AsciiUpper(Text text) {
  for (char16_t& unit : text) {
    if (unit >= u'a' && unit <= u'z') unit = static_cast<char16_t>(unit - 32);
  }
  return text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 6) return -1;  // not an input of this format; keep it out of the corpus
  const auto year = static_cast<std::int32_t>(static_cast<std::uint32_t>(data[0]) | data[1] << 8 | data[2] << 16 |
                                              static_cast<std::uint32_t>(data[3]) << 24);
  const int month = static_cast<std::int8_t>(data[4]);
  const int day = data[5];
  Text firstName;
  for (std::size_t i = 6; i + 1 < size; i += 2) firstName += static_cast<char16_t>(data[i] | data[i + 1] << 8);

  Text label;
  try {
    label = MonthLabel({year, month, day});
    EXPECT(month >= 1 && month <= 12);
  } catch (const std::invalid_argument&) {
    EXPECT(month < 1 || month > 12);
    return 0;
  }
  EXPECT(label.starts_with(MonthName(month)) && label.ends_with(u" - " + DecimalText(year)));

  const Text record = RecordName(firstName, label);
  EXPECT(record.size() == firstName.size() + label.size() && record.starts_with(firstName));

  std::vector<Text> scores;
  for (int k = 1; k <= kCategoryCount; ++k) {
    scores.push_back(ScoreText(record, k));
    const auto at = static_cast<std::size_t>(k - 1);
    EXPECT(at < record.size() ? scores.back() == Text(1, record[at]) : scores.back() == kPlaceholder);
  }
  for (const int k : {0, kCategoryCount + 1}) {
    try {
      (void)ScoreText(record, k);
      EXPECT(!"ScoreText takes only 1..18");
    } catch (const std::out_of_range&) {
    }
  }
  const Text forecast = ForecastString(scores);

  // The registry keeps a name up to its first zero and refuses one longer
  // than 16,383 units; text data reads back up to its first zero.
  static const fuzz::ScratchFolder scratch;
  const std::filesystem::path hive = scratch.FreshHive();
  const ForecastStore store([&hive] { return std::make_unique<TRegistry>(hive); });
  const std::size_t nameLength = std::min(record.find(u'\0'), record.size());
  bool saved = true;
  try {
    store.Save(record, forecast);
  } catch (const ERegistryException& e) {
    saved = false;
    EXPECT(e.Message() == u"Fehler beim Setzen der Daten für '" + record + u"'");
  }
  EXPECT(saved == (nameLength <= TRegistry::kMaxValueNameLength));
  const Text expected = saved ? forecast.substr(0, forecast.find(u'\0')) : Text();
  EXPECT(store.Load(record) == expected);
  EXPECT(store.Load(AsciiUpper(record)) == expected);
  return 0;
}
