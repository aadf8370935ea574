#include "forecast_controller.h"

#include <array>
#include <chrono>

namespace selvora {

std::uint64_t ClockSeededScores::HighResolutionNow() {
  const auto now = std::chrono::high_resolution_clock::now().time_since_epoch();
  return static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::nanoseconds>(now).count());
}

ClockSeededScores::ClockSeededScores(Clock clock) : clock_(std::move(clock)) { Reseed(); }

void ClockSeededScores::Reseed() {
  const std::uint64_t t = clock_();
  // Spread the clock's bits over the whole state; seeds a nanosecond apart
  // give unrelated sequences.
  std::seed_seq seq{static_cast<std::uint32_t>(t), static_cast<std::uint32_t>(t >> 32)};
  engine_.seed(seq);
  scores_.reset();
}

int ClockSeededScores::Next() { return scores_(engine_); }

ForecastController::ForecastController(ForecastView& view, const ForecastStore& store, ScoreSource& scores)
    : view_(view), store_(store), scores_(scores) {}

void ForecastController::BitBtn1Click() {
  // Empty means no characters at all: a text of blanks passes.
  if (view_.EditText(EditField::Edit1).empty()) return view_.ShowMessage(kNoBirthDate);
  if (view_.EditText(EditField::Edit2).empty()) return view_.ShowMessage(kNoFirstName);
  if (view_.EditText(EditField::Edit3).empty()) return view_.ShowMessage(kNoMonth);

  view_.SetBitBtn1Enabled(false);
  view_.SetLabelCaption(CounterLabel, u"1");
  // A calculate during a running reveal only resets the counter; the timer
  // keeps its rhythm.
  view_.SetTimer1Enabled(true);
}

void ForecastController::Timer1Timer() {
  // The counter is text and is compared as text. Steps 1..9 alternate the two
  // clock pictures, beginning with the plain clock (Image7) on odd steps.
  static constexpr std::array<TextView, 9> kSteps = {u"1", u"2", u"3", u"4", u"5", u"6", u"7", u"8", u"9"};
  static constexpr std::array<TextView, 9> kNext = {u"2", u"3", u"4", u"5", u"6", u"7", u"8", u"9", u"10"};
  const Text counter = view_.LabelCaption(CounterLabel);
  for (std::size_t i = 0; i < kSteps.size(); ++i) {
    if (counter != kSteps[i]) continue;
    const bool odd = i % 2 == 0;
    view_.HideImage(odd ? ClockArrowImage : ClockImage);
    view_.ShowImage(odd ? ClockImage : ClockArrowImage);
    view_.SetLabelCaption(CounterLabel, kNext[i]);
    return;
  }
  if (counter != u"10") return;  // anything else: nothing happens

  scores_.Reseed();
  for (const Category& category : kCategories) {
    view_.SetLabelCaption(category.scoreLabel, ScoreDigit(scores_.Next()));
  }

  // The forecast string is read back from the labels, and the record name
  // uses the fields as they stand now, not as they stood at the click.
  std::array<Text, kCategoryCount> shown;
  for (const Category& category : kCategories) {
    shown[static_cast<std::size_t>(category.position - 1)] = view_.LabelCaption(category.scoreLabel);
  }
  const Text record = RecordName(view_.EditText(EditField::Edit2), view_.EditText(EditField::Edit3));
  try {
    store_.Save(record, ForecastString(shown));
  } catch (...) {
    // A failed save still ends the reveal: left at "10", every further tick
    // would draw and fail again and stack error boxes. The drawn scores stay.
    EndReveal();
    throw;
  }
  EndReveal();
}

void ForecastController::EndReveal() {
  view_.SetTimer1Enabled(false);
  view_.SetLabelCaption(CounterLabel, u"1");
  view_.HideImage(ClockImage);
  view_.HideImage(ClockArrowImage);
}

void ForecastController::MonthCalendar2Click() {
  view_.SetBitBtn1Enabled(true);
  for (const Category& category : kCategories) view_.SetLabelCaption(category.scoreLabel, kPlaceholder);
  view_.SetEdit3Text(MonthLabel(view_.MonthCalendar2Date()));

  // A load error leaves the placeholders and an enabled button behind.
  const Text stored = store_.Load(RecordName(view_.EditText(EditField::Edit2), view_.EditText(EditField::Edit3)));
  if (stored.empty()) return;

  view_.SetBitBtn1Enabled(false);
  for (const Category& category : kCategories) {
    view_.SetLabelCaption(category.scoreLabel, ScoreText(stored, category.position));
  }
}

}  // namespace selvora
