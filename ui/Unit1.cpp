#include "Unit1.h"

#include <QLocale>

#include "ProductInfo.h"
#include "QtText.h"
#include "Shell.h"
#include "TRegistry.h"

using selvora::CalendarDate;
using selvora::EditField;
using selvora::Text;
using selvora::TextView;

namespace {

// The design: every element's place, in 96-dpi client coordinates.
struct LabelDesign {
  int number;
  int left, top;
  const char16_t* caption;
};

// Caption labels of the eighteen rows, in the window font.
constexpr LabelDesign kCaptionLabels[] = {
    {4, 168, 32, u"Partnerschaft:"}, {5, 168, 51, u"Liebe:"},         {6, 168, 70, u"Glück:"},
    {7, 168, 184, u"Familie:"},      {8, 168, 203, u"Kinder:"},       {20, 168, 222, u"Partner:"},
    {9, 168, 336, u"Kollegen:"},     {14, 168, 355, u"Kommunikation:"}, {17, 168, 374, u"Freundschaft:"},
    {13, 512, 32, u"Vermögen:"},     {18, 512, 51, u"Auto:"},         {10, 512, 184, u"Beruf:"},
    {11, 512, 203, u"Karriere:"},    {12, 512, 222, u"Verdienst:"},   {15, 512, 336, u"Urlaub:"},
    {16, 512, 355, u"Spass:"},       {19, 512, 374, u"Unterhaltung:"}, {21, 512, 393, u"Party:"},
};

// The score labels sit on the same rows: x 282 on the left half, 610 on the
// right; they are bold and start with the placeholder.
constexpr int kScoreTops[] = {32, 51, 70, 184, 203, 222, 336, 355, 374, 32, 51, 184, 203, 222, 336, 355, 374, 393};

constexpr LabelDesign kOtherLabels[] = {
    {41, 24, 8, u"Stimmungsparameter: 1 = schlecht, 10 = bestens"},
    {42, 677, 8, u"v1.0"},
    {1, 32, 576, u"Ihr Geburtsdatum:"},
    {2, 256, 576, u"Ihr Vorname:"},
    {3, 408, 576, u"Vorhersage für Monat:"},
    {40, 634, 493, u"5"},
};

const QDate kDesignDate(2012, 1, 10);

QString Name(const char* prefix, int number) { return QString::fromLatin1(prefix) + QString::number(number); }

}  // namespace

TForm1::Services TForm1::Services::Default() {
  return {[] { return std::make_unique<TRegistry>(); }, std::make_unique<selvora::ClockSeededScores>()};
}

TForm1::TForm1(Services services, QWidget* parent)
    : TForm(parent),
      services_(std::move(services)),
      store_(services_.registry),
      controller_(*this, store_, *services_.scores) {
  Q_INIT_RESOURCE(resources);
  setObjectName(QStringLiteral("Form1"));
  setWindowTitle(QString());  // the title bar shows no text
  SetFont(QStringLiteral("Tahoma"), 11);
  CreateElements();
  WireEvents();
  SetClientSize(726, 658);
  FormCreate();
}

TForm1::~TForm1() = default;

void TForm1::CreateElements() {
  QWidget* client = Client();
  // Pictures: the six groups, then the two frames of the reveal clock, which
  // share one place.
  Image1 = new TImage(client, "Image1", {24, 32, 128, 128}, ":/group1.svg");
  Image2 = new TImage(client, "Image2", {24, 184, 128, 128}, ":/group2.svg");
  Image3 = new TImage(client, "Image3", {24, 336, 128, 128}, ":/group3.svg");
  Image4 = new TImage(client, "Image4", {368, 32, 128, 128}, ":/group4.svg");
  Image5 = new TImage(client, "Image5", {368, 184, 128, 128}, ":/group5.svg");
  Image6 = new TImage(client, "Image6", {368, 336, 128, 128}, ":/group6.svg");
  Image7 = new TImage(client, "Image7", {634, 512, 24, 24}, ":/clock.png");
  Image8 = new TImage(client, "Image8", {634, 512, 24, 24}, ":/clock_arrow.png");

  for (const LabelDesign& l : kCaptionLabels) {
    Label[l.number] = new TLabel(client, Name("Label", l.number), l.left, l.top, QString::fromUtf16(l.caption));
  }
  for (int k = 0; k < selvora::kCategoryCount; ++k) {
    const int number = selvora::FirstScoreLabel + k;
    Label[number] = new TLabel(client, Name("Label", number), k < 9 ? 282 : 610, kScoreTops[k],
                               ToQString(selvora::kPlaceholder), /*bold=*/true);
  }
  for (const LabelDesign& l : kOtherLabels) {
    Label[l.number] = new TLabel(client, Name("Label", l.number), l.left, l.top, QString::fromUtf16(l.caption));
  }

  // Inputs and button, created in tab order.
  BitBtn1 = new TBitBtn(client, "BitBtn1", {597, 558, 102, 58}, QStringLiteral("Berechnen"));
  MonthCalendar1 = new TMonthCalendar(client, "MonthCalendar1", {24, 446, 191, 154}, kDesignDate);
  Edit1 = new TEdit(client, "Edit1", {32, 595, 153, 21});
  Edit2 = new TEdit(client, "Edit2", {256, 595, 121, 21});
  MonthCalendar2 = new TMonthCalendar(client, "MonthCalendar2", {400, 446, 191, 154}, kDesignDate);
  Edit3 = new TEdit(client, "Edit3", {408, 595, 161, 21});
  setTabOrder(BitBtn1, MonthCalendar1);
  setTabOrder(MonthCalendar1, Edit1);
  setTabOrder(Edit1, Edit2);
  setTabOrder(Edit2, MonthCalendar2);
  setTabOrder(MonthCalendar2, Edit3);

  Timer1 = new TTimer(this, "Timer1", 1000);
  DescribeForScreenReaders();

  MainMenu1 = new TMainMenu(this, "MainMenu1");
  Beenden1 = new TMenuItem(MainMenu1, "Beenden1", QStringLiteral("Beenden"));
  Homepage2 = new TMenuItem(MainMenu1, "Homepage2", QStringLiteral("Homepage"));
  Copyright1 = new TMenuItem(MainMenu1, "Copyright1", QStringLiteral("Copyright"));
  MainMenu1->AddMenu("Programm1", QStringLiteral("Programm"), {Beenden1});
  MainMenu1->AddMenu("ber1", QStringLiteral("Über"), {Homepage2, Copyright1});
  SetMenu(MainMenu1);
}

// Names a screen reader reads. Score labels read as their row ("Liebe: 5");
// pictures say what they show; fields say what belongs in them.
void TForm1::DescribeForScreenReaders() {
  for (const selvora::Category& c : selvora::kCategories) {
    Label[c.scoreLabel]->SetAccessibleLabel(ToQString(c.caption) + u' ', ToQString(selvora::kPlaceholder),
                                            QStringLiteral("noch kein Wert"));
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
  for (const auto& [image, name] : pictures) image->setAccessibleName(QString::fromUtf16(name));
  Edit1->setAccessibleName(QStringLiteral("Ihr Geburtsdatum"));
  Edit2->setAccessibleName(QStringLiteral("Ihr Vorname"));
  Edit3->setAccessibleName(QString::fromUtf16(u"Vorhersage für Monat"));
  MonthCalendar1->setAccessibleName(QStringLiteral("Kalender: Ihr Geburtsdatum"));
  MonthCalendar2->setAccessibleName(QString::fromUtf16(u"Kalender: Vorhersage für Monat"));
  BitBtn1->setAccessibleName(QStringLiteral("Ihre Selvora berechnen"));
}

void TForm1::WireEvents() {
  Edit1->SetKeyboardCalendar(MonthCalendar1);
  Edit3->SetKeyboardCalendar(MonthCalendar2);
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
  MonthCalendar2->SetMinDate(QDate::currentDate());
  Edit1->SetReadOnly(true);
  Edit3->SetReadOnly(true);
  BitBtn1->SetCaption(QStringLiteral("Ihre Selvora\r\nberechnen"));
  Image7->hide();
  Image8->hide();
  Label[40]->hide();
}

// --- Date pickers -------------------------------------------------------------

void TForm1::FormMouseMove(int, int) {
  MonthCalendar1->Hide();
  MonthCalendar2->Hide();
}

void TForm1::Edit1MouseMove(int, int) {
  MonthCalendar1->Show();
  MonthCalendar1->BringToFront();
}

void TForm1::Edit3MouseMove(int, int) {
  MonthCalendar2->Show();
  MonthCalendar2->BringToFront();
}

void TForm1::MonthCalendar1Click() {
  Edit1->SetText(QLocale().toString(MonthCalendar1->Date(), QLocale::ShortFormat));
}

// --- Forecast ----------------------------------------------------------------

void TForm1::MonthCalendar2Click() { controller_.MonthCalendar2Click(); }
void TForm1::BitBtn1Click() { controller_.BitBtn1Click(); }
void TForm1::Timer1Timer() { controller_.Timer1Timer(); }

// --- Menu --------------------------------------------------------------------

void TForm1::Beenden1Click() { Close(); }
void TForm1::Homepage2Click() { ShellOpen(product::kHomepage); }
void TForm1::Copyright1Click() { Application->MessageBox(product::kCopyright); }

// --- ForecastView ------------------------------------------------------------

Text TForm1::EditText(EditField field) const {
  const TEdit* edit = field == EditField::Edit1 ? Edit1 : field == EditField::Edit2 ? Edit2 : Edit3;
  return ToText(edit->Text());
}

void TForm1::SetEdit3Text(TextView text) { Edit3->SetText(ToQString(text)); }

CalendarDate TForm1::MonthCalendar2Date() const {
  const QDate d = MonthCalendar2->Date();
  return {d.year(), d.month(), d.day()};
}

void TForm1::SetBitBtn1Enabled(bool enabled) { BitBtn1->setEnabled(enabled); }
void TForm1::SetTimer1Enabled(bool enabled) { Timer1->SetEnabled(enabled); }

Text TForm1::LabelCaption(int label) const { return ToText(Label.at(static_cast<std::size_t>(label))->Caption()); }

void TForm1::SetLabelCaption(int label, TextView caption) {
  Label.at(static_cast<std::size_t>(label))->SetCaption(ToQString(caption));
}

TImage* TForm1::ImageNumber(int image) const { return image == 7 ? Image7 : Image8; }
void TForm1::ShowImage(int image) { ImageNumber(image)->show(); }
void TForm1::HideImage(int image) { ImageNumber(image)->hide(); }

void TForm1::ShowMessage(TextView text) { Application->MessageBox(ToQString(text)); }
