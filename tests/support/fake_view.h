// A window for the controller without a window: plain values for every
// element it touches, and a log of the picture operations and messages so
// tests can check order as well as outcome.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "forecast_controller.h"

namespace selvora::testing {

struct FakeView final : ForecastView {
  Text edit1, edit2, edit3;
  CalendarDate calendar2{2026, 12, 15};
  bool button = true;
  bool timer = false;
  std::map<int, Text> labels;  // 22..40
  bool image7 = false, image8 = false;
  std::vector<std::string> imageLog;  // "hide 8", "show 7", ...
  std::vector<Text> messages;

  FakeView() {
    for (int label = FirstScoreLabel; label <= LastScoreLabel; ++label) labels[label] = Text(kPlaceholder);
    labels[CounterLabel] = u"5";
  }

  Text EditText(EditField f) const override {
    return f == EditField::Edit1 ? edit1 : f == EditField::Edit2 ? edit2 : edit3;
  }
  void SetEdit3Text(TextView text) override { edit3 = Text(text); }
  CalendarDate MonthCalendar2Date() const override { return calendar2; }
  void SetBitBtn1Enabled(bool on) override { button = on; }
  void SetTimer1Enabled(bool on) override { timer = on; }
  Text LabelCaption(int label) const override { return labels.at(label); }
  void SetLabelCaption(int label, TextView caption) override { labels.at(label) = Text(caption); }
  void ShowImage(int image) override { SetImage(image, true); }
  void HideImage(int image) override { SetImage(image, false); }
  void ShowMessage(TextView text) override { messages.emplace_back(text); }

  Text Scores() const {
    Text s;
    for (int label = FirstScoreLabel; label <= LastScoreLabel; ++label)
      s += labels.at(label).size() == 1 ? labels.at(label) : u"?";
    return s;
  }
  bool AllPlaceholders() const {
    for (int label = FirstScoreLabel; label <= LastScoreLabel; ++label)
      if (labels.at(label) != kPlaceholder) return false;
    return true;
  }

 private:
  void SetImage(int image, bool shown) {
    (image == 7 ? image7 : image8) = shown;
    imageLog.push_back((shown ? "show " : "hide ") + std::to_string(image));
  }
};

// Scores from a fixed script, counting reseeds.
struct ScriptedScores final : ScoreSource {
  std::vector<int> script;
  std::size_t next = 0;
  int reseeds = 0;
  void Reseed() override { ++reseeds; }
  int Next() override { return script.empty() ? 0 : script[next++ % script.size()]; }
};

}  // namespace selvora::testing
