// TForm1, the program's one window: the six picture groups with their
// eighteen category rows, the legend, the birth-date, first-name and month
// fields with their pop-up calendars, the calculate button, the reveal clock
// and the menu. It builds the design, puts itself into its initial state
// (FormCreate) and routes each event to its handler.
//
// The forecast logic is not here: the button, the timer and the forecast
// calendar hand their events to the ForecastController, which reaches the
// elements back through the ForecastView operations this class implements.
// Where forecasts are kept and where scores come from is handed in by the
// program's entry (main), so tests can pass their own.
#pragma once

#include <array>
#include <memory>

#include "Controls.h"
#include "Forms.h"
#include "Menus.h"
#include "forecast_controller.h"
#include "forecast_store.h"

class TForm1 : public TForm, public selvora::ForecastView {
 public:
  struct Services {
    selvora::ForecastStore::AccessorFactory registry;
    std::unique_ptr<selvora::ScoreSource> scores;
  };

  explicit TForm1(Services services);
  ~TForm1() override;

  // Elements, named as in the design.
  TImage *Image1, *Image2, *Image3, *Image4, *Image5, *Image6, *Image7, *Image8;
  std::array<TLabel*, 43> Label{};  // Label[1]..Label[42]; Label[0] unused
  TEdit *Edit1, *Edit2, *Edit3;
  TBitBtn* BitBtn1;
  TMonthCalendar *MonthCalendar1, *MonthCalendar2;
  TTimer* Timer1;
  TMainMenu* MainMenu1;
  TMenuItem *Beenden1, *Homepage2, *Copyright1;

  // Event handlers.
  void FormCreate();
  void FormMouseMove(int x, int y);
  void Edit1MouseMove(int x, int y);
  void Edit3MouseMove(int x, int y);
  void MonthCalendar1Click();
  void MonthCalendar2Click();
  void BitBtn1Click();
  void Timer1Timer();
  void Beenden1Click();
  void Homepage2Click();
  void Copyright1Click();

  // ForecastView: the elements as the controller sees them.
  selvora::Text EditText(selvora::EditField field) const override;
  void SetEdit3Text(selvora::TextView text) override;
  selvora::CalendarDate MonthCalendar2Date() const override;
  void SetBitBtn1Enabled(bool enabled) override;
  void SetTimer1Enabled(bool enabled) override;
  selvora::Text LabelCaption(int label) const override;
  void SetLabelCaption(int label, selvora::TextView caption) override;
  void ShowImage(int image) override;
  void HideImage(int image) override;
  void ShowMessage(selvora::TextView text) override;

 private:
  void CreateElements();
  void DescribeForScreenReaders();
  void WireEvents();
  // The label or clock image the controller names by its number; an
  // unknown number throws std::out_of_range.
  TLabel* LabelNumber(int label) const;
  TImage* ImageNumber(int image) const;

  Services services_;
  selvora::ForecastStore store_;
  selvora::ForecastController controller_;
};
