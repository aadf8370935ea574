// The forecast controller: the logic behind the calculate button (BitBtn1),
// the reveal timer (Timer1) and the forecast calendar (MonthCalendar2).
//
// It keeps no state of its own. Everything it knows lives in the window's
// elements, which it reaches only through ForecastView: field texts, label
// captions (Label40 holds the reveal counter as text), the enabled flags of
// the button and the timer, the two indicator pictures. So it runs without a
// window and with any tick source: whoever owns the timer calls Timer1Timer.
// Errors of the store are not caught here; they leave the handler for the
// application's error box, after the controller has put its elements into a
// consistent state.
#pragma once

#include <cstdint>
#include <functional>
#include <random>

#include "forecast.h"
#include "forecast_store.h"
#include "text.h"

namespace selvora {

enum class EditField { Edit1, Edit2, Edit3 };

// The element operations the controller uses, named after the window's
// elements. Label numbers are FirstScoreLabel..CounterLabel, image numbers
// ClockImage and ClockArrowImage.
class ForecastView {
 public:
  virtual ~ForecastView() = default;
  virtual Text EditText(EditField field) const = 0;
  virtual void SetEdit3Text(TextView text) = 0;
  virtual CalendarDate MonthCalendar2Date() const = 0;
  virtual void SetBitBtn1Enabled(bool enabled) = 0;
  virtual void SetTimer1Enabled(bool enabled) = 0;
  virtual Text LabelCaption(int label) const = 0;
  virtual void SetLabelCaption(int label, TextView caption) = 0;
  virtual void ShowImage(int image) = 0;
  virtual void HideImage(int image) = 0;
  // Modal box with one OK button, titled with the application title.
  virtual void ShowMessage(TextView text) = 0;
};

// Where the eighteen scores come from. Reseed is called once before every
// draw of eighteen; Next returns one score, uniform over 0..8.
class ScoreSource {
 public:
  virtual ~ScoreSource() = default;
  virtual void Reseed() = 0;
  virtual int Next() = 0;
};

// The program's score source: a Mersenne Twister reseeded from a clock at
// every draw. The clock is injectable so tests can fix the seed.
class ClockSeededScores final : public ScoreSource {
 public:
  using Clock = std::function<std::uint64_t()>;
  // Nanoseconds of a high-resolution clock.
  static std::uint64_t HighResolutionNow();

  explicit ClockSeededScores(Clock clock = &HighResolutionNow);
  void Reseed() override;
  int Next() override;

 private:
  Clock clock_;
  std::mt19937_64 engine_;
  std::uniform_int_distribution<int> scores_{0, kMaxScore};
};

class ForecastController {
 public:
  // The messages of the three input checks, in the order they are checked.
  static constexpr TextView kNoBirthDate = u"Bitte Ihr Geburtsdatum eingeben";
  static constexpr TextView kNoFirstName = u"Bitte Ihren Vorname eingeben";
  static constexpr TextView kNoMonth = u"Bitte Ihren Vorhersagemonat eingeben";

  ForecastController(ForecastView& view, const ForecastStore& store, ScoreSource& scores);

  // Calculate: checks the three fields and starts the reveal.
  void BitBtn1Click();
  // One tick of the reveal; the tenth draws, saves and ends it.
  void Timer1Timer();
  // Month picked: month label into Edit3, placeholders, stored forecast if any.
  void MonthCalendar2Click();

 private:
  void EndReveal();

  ForecastView& view_;
  const ForecastStore& store_;
  ScoreSource& scores_;
};

}  // namespace selvora
