#include "Unit1.h"

#include <stdexcept>
#include <string>

#include "ProductInfo.h"
#include "Shell.h"

using selvora::CalendarDate;
using selvora::EditField;
using selvora::Text;
using selvora::TextView;

namespace {

// The design: every element's place, in 96-dpi client coordinates.

// The six group pictures, group 1 first; groups 1-3 form the left half of the
// window, groups 4-6 the right half.
constexpr TBounds kGroupPictures[selvora::kGroupCount] = {
    {24, 32, 128, 128},  {24, 184, 128, 128},  {24, 336, 128, 128},
    {368, 32, 128, 128}, {368, 184, 128, 128}, {368, 336, 128, 128},
};
// A group's rows start at the top of its picture and follow every 19 pixels;
// caption and score columns per half.
constexpr int kRowPitch = 19;
// Index 0 is the left half, index 1 the right half.
constexpr int kCaptionLeft[2] = {168, 512};
constexpr int kScoreLeft[2] = {282, 610};

// The reveal clock's two frames share one place.
constexpr TBounds kClock = {634, 512, 24, 24};

// number is both the index into Label and the suffix of the element's name.
struct LabelDesign {
  int number;
  int left, top;
  const char16_t* caption;
};

// These numbers must differ from every captionLabel and scoreLabel in kCategories: this table is
// processed after the rows, so a shared number would replace the row's pointer in Label.
constexpr LabelDesign kOtherLabels[] = {
    {41, 24, 8, u"Stimmungsparameter: 1 = schlecht, 10 = bestens"},
    {42, 677, 8, u"v1.0"},
    {1, 32, 576, u"Ihr Geburtsdatum:"},
    {2, 256, 576, u"Ihr Vorname:"},
    {3, 408, 576, u"Vorhersage für Monat:"},
    {selvora::CounterLabel, 634, 493, u"5"},
};

constexpr TDate kDesignDate{2012, 1, 10};

std::string Name(const char* prefix, int number) { return prefix + std::to_string(number); }

}  // namespace

// services_ must be declared before store_ and controller_ in the class, because both are
// initialised from the member, not from the moved-from parameter. The controller receives *this
// while no element exists yet, so its constructor must not call back into the view.
// services_.scores is dereferenced and must not be null.
TForm1::TForm1(Services services)
    : services_(std::move(services)), store_(services_.registry), controller_(*this, store_, *services_.scores) {
  SetCaption(u"");  // the title bar shows no text
  SetFont(u"Tahoma", 11);
  CreateElements();
  WireEvents();
  // Set after CreateElements has attached the menu, since a menu bar takes its height from the
  // window's client area.
  SetClientSize(726, 658);
  FormCreate();
}

TForm1::~TForm1() = default;

void TForm1::CreateElements() {
  // Pictures: the six groups, then the two frames of the reveal clock.
  TImage** groups[] = {&Image1, &Image2, &Image3, &Image4, &Image5, &Image6};
  for (int g = 0; g < selvora::kGroupCount; ++g) {
    *groups[g] = new TImage(this, Name("Image", g + 1), kGroupPictures[g], "group" + std::to_string(g + 1));
  }
  Image7 = new TImage(this, Name("Image", selvora::ClockImage), kClock, "clock");
  Image8 = new TImage(this, Name("Image", selvora::ClockArrowImage), kClock, "clock_arrow");

  // The eighteen rows: caption in the window font, score in bold starting
  // with the placeholder, each at its group's picture.
  int rowInGroup = 0;
  for (const selvora::Category& c : selvora::kCategories) {
    rowInGroup = (c.position > 1 && selvora::CategoryAt(c.position - 1).group == c.group) ? rowInGroup + 1 : 0;
    const TBounds& picture = kGroupPictures[c.group - 1];
    const int half = c.group <= 3 ? 0 : 1;
    const int top = picture.top + rowInGroup * kRowPitch;
    Label[c.captionLabel] = new TLabel(this, Name("Label", c.captionLabel), kCaptionLeft[half], top, c.caption);
    Label[c.scoreLabel] = new TLabel(this, Name("Label", c.scoreLabel), kScoreLeft[half], top, selvora::kPlaceholder,
                                     /*bold=*/true);
  }
  for (const LabelDesign& l : kOtherLabels) {
    Label[l.number] = new TLabel(this, Name("Label", l.number), l.left, l.top, l.caption);
  }

  // Inputs and button, created in tab order.
  BitBtn1 = new TBitBtn(this, "BitBtn1", {597, 558, 102, 58}, u"Berechnen");
  MonthCalendar1 = new TMonthCalendar(this, "MonthCalendar1", {24, 446, 191, 154}, kDesignDate);
  Edit1 = new TEdit(this, "Edit1", {32, 595, 153, 21});
  Edit2 = new TEdit(this, "Edit2", {256, 595, 121, 21});
  MonthCalendar2 = new TMonthCalendar(this, "MonthCalendar2", {400, 446, 191, 154}, kDesignDate);
  Edit3 = new TEdit(this, "Edit3", {408, 595, 161, 21});

  Timer1 = new TTimer(this, "Timer1", 1000);

  MainMenu1 = new TMainMenu(this, "MainMenu1");
  Beenden1 = new TMenuItem(this, "Beenden1", u"Beenden");
  Homepage2 = new TMenuItem(this, "Homepage2", u"Homepage");
  Copyright1 = new TMenuItem(this, "Copyright1", u"Copyright");
  MainMenu1->AddMenu("Programm1", u"Programm", {Beenden1});
  MainMenu1->AddMenu("ber1", u"Über", {Homepage2, Copyright1});
  SetMenu(MainMenu1);

  DescribeForScreenReaders();
}

// Names a screen reader reads. Score labels read as their row ("Liebe: 5");
// pictures say what they show; fields say what belongs in them. The button
// reads its caption.
void TForm1::DescribeForScreenReaders() {
  for (const selvora::Category& c : selvora::kCategories) {
    Label[c.scoreLabel]->SetAccessibleLabel(Text(c.caption) + u' ', selvora::kPlaceholder, u"noch kein Wert");
  }
  const std::pair<TImage*, const char16_t*> pictures[] = {
      {Image1, u"Herz"},
      {Image2, u"Erwachsener und Kind in Hemd und Krawatte"},
      {Image3, u"Zwei Sprechblasen"},
      {Image4, u"Haus mit blauem Dach"},
      {Image5, u"Drei Ordner"},
      {Image6, u"Foto einer grünen Wiese"},
      {Image7, u"Uhr: die Vorhersage wird berechnet"},
      {Image8, u"Uhr: die Vorhersage wird berechnet"},
  };
  for (const auto& [image, name] : pictures) image->SetAccessibleName(name);
  Edit1->SetAccessibleName(u"Ihr Geburtsdatum");
  Edit2->SetAccessibleName(u"Ihr Vorname");
  Edit3->SetAccessibleName(u"Vorhersage für Monat");
  MonthCalendar1->SetAccessibleName(u"Kalender: Ihr Geburtsdatum");
  MonthCalendar2->SetAccessibleName(u"Kalender: Vorhersage für Monat");
}

void TForm1::WireEvents() {
  Edit1->SetKeyboardCalendar(MonthCalendar1);
  Edit3->SetKeyboardCalendar(MonthCalendar2);
  // The handlers capture this, so the form must stay at its address for as long as they can fire.
  OnMouseMove = [this](int x, int y) { FormMouseMove(x, y); };
  Edit1->OnMouseMove = [this](int x, int y) { Edit1MouseMove(x, y); };
  Edit3->OnMouseMove = [this](int x, int y) { Edit3MouseMove(x, y); };
  MonthCalendar1->OnClick = [this] { MonthCalendar1Click(); };
  MonthCalendar2->OnClick = [this] { MonthCalendar2Click(); };
  BitBtn1->OnClick = [this] { BitBtn1Click(); };
  Timer1->OnTimer = [this] { Timer1Timer(); };
  Beenden1->OnClick = [this] { Beenden1Click(); };
  Homepage2->OnClick = [this] { Homepage2Click(); };
  Copyright1->OnClick = [this] { Copyright1Click(); };
}

void TForm1::FormCreate() {
  MonthCalendar1->Hide();
  MonthCalendar2->Hide();
  // The forecast calendar starts on today and offers no earlier day; the
  // limit is set once, so it still holds after midnight.
  MonthCalendar2->SetMinDate(Date());
  // Read-only, so that dates come from the calendars; the first name in Edit2 stays editable.
  Edit1->SetReadOnly(true);
  Edit3->SetReadOnly(true);
  BitBtn1->SetCaption(u"Ihre Selvora\r\nberechnen");
  Image7->Hide();
  Image8->Hide();
  Label[selvora::CounterLabel]->Hide();
}

// --- Date pickers -------------------------------------------------------------

void TForm1::FormMouseMove(int, int) {
  MonthCalendar1->Hide();
  MonthCalendar2->Hide();
}

void TForm1::Edit1MouseMove(int, int) {
  MonthCalendar1->Show();
  // The calendar covers the birth date label at top 576 and the lower edge of Image3, which ends
  // at 464, so it has to be in front.
  MonthCalendar1->BringToFront();
}

void TForm1::Edit3MouseMove(int, int) {
  MonthCalendar2->Show();
  MonthCalendar2->BringToFront();
}

// Only copies the date; the calendar stays open until the pointer moves over the form.
void TForm1::MonthCalendar1Click() { Edit1->SetText(DateToStr(MonthCalendar1->Date())); }

// --- Forecast ----------------------------------------------------------------

void TForm1::MonthCalendar2Click() { controller_.MonthCalendar2Click(); }
void TForm1::BitBtn1Click() { controller_.BitBtn1Click(); }
void TForm1::Timer1Timer() { controller_.Timer1Timer(); }

// --- Menu --------------------------------------------------------------------

void TForm1::Beenden1Click() { Close(); }
void TForm1::Homepage2Click() { ShellOpen(this, product::kHomepage); }
void TForm1::Copyright1Click() { Application->MessageBox(product::kCopyright); }

// --- ForecastView ------------------------------------------------------------

Text TForm1::EditText(EditField field) const {
  // Any value other than Edit1 or Edit2 selects Edit3.
  const TEdit* edit = field == EditField::Edit1 ? Edit1 : field == EditField::Edit2 ? Edit2 : Edit3;
  return edit->Text();
}

void TForm1::SetEdit3Text(TextView text) { Edit3->SetText(text); }

CalendarDate TForm1::MonthCalendar2Date() const {
  const TDate d = MonthCalendar2->Date();
  return {d.year, d.month, d.day};
}

void TForm1::SetBitBtn1Enabled(bool enabled) { BitBtn1->SetEnabled(enabled); }
void TForm1::SetTimer1Enabled(bool enabled) { Timer1->SetEnabled(enabled); }

// A number without an element is refused before anything changes.
TLabel* TForm1::LabelNumber(int label) const {
  TLabel* found = label >= 0 && static_cast<std::size_t>(label) < Label.size() ? Label[static_cast<std::size_t>(label)]
                                                                               : nullptr;
  if (found == nullptr) throw std::out_of_range("no label " + std::to_string(label) + " on the window");
  return found;
}

Text TForm1::LabelCaption(int label) const { return LabelNumber(label)->Caption(); }
void TForm1::SetLabelCaption(int label, TextView caption) { LabelNumber(label)->SetCaption(caption); }

TImage* TForm1::ImageNumber(int image) const {
  if (image == selvora::ClockImage) return Image7;
  if (image == selvora::ClockArrowImage) return Image8;
  throw std::out_of_range("no clock image " + std::to_string(image) + " on the window");
}
void TForm1::ShowImage(int image) { ImageNumber(image)->Show(); }
void TForm1::HideImage(int image) { ImageNumber(image)->Hide(); }

void TForm1::ShowMessage(TextView text) { Application->MessageBox(text); }
