// The keyboard way through a forecast and what a screen reader is told.
#include <QAccessible>
#include <QApplication>
#include <QMenu>

#include "ProductInfo.h"
#include "QtText.h"
#include "forecast.h"
#include "gui_fixture.h"

namespace selvora::testing {
namespace {

class KeyboardTest : public WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    form->BitBtn1->setFocus(Qt::OtherFocusReason);
  }
  void Key(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QWidget* target = QApplication::focusWidget() != nullptr ? QApplication::focusWidget() : form.get();
    QTest::keyClick(target, static_cast<Qt::Key>(key), modifiers);
    QCoreApplication::processEvents();
  }
  QWidget* Focus() const { return QApplication::focusWidget(); }
};

TEST_F(KeyboardTest, TabVisitsTheFieldsAndTheButtonOpeningEachCalendarOnItsField) {
  Key(Qt::Key_Tab);
  EXPECT_EQ(Focus(), form->Edit1);
  EXPECT_TRUE(form->MonthCalendar1->isVisible());
  Key(Qt::Key_Tab);
  EXPECT_EQ(Focus(), form->Edit2);
  EXPECT_FALSE(form->MonthCalendar1->isVisible()) << "leaving with Tab closes it";
  Key(Qt::Key_Tab);
  EXPECT_EQ(Focus(), form->Edit3);
  EXPECT_TRUE(form->MonthCalendar2->isVisible());
  Key(Qt::Key_Escape);
  EXPECT_FALSE(form->MonthCalendar2->isVisible());
  EXPECT_EQ(Focus(), form->Edit3);
  Key(Qt::Key_Tab);
  EXPECT_EQ(Focus(), form->BitBtn1);
  Key(Qt::Key_Backtab);
  EXPECT_EQ(Focus(), form->Edit3);
}

TEST_F(KeyboardTest, WholeForecastWithoutTheMouse) {
  Key(Qt::Key_Tab);                       // Edit1, its calendar opens on 10.01.2012
  Key(Qt::Key_Left);                      // 09.01.2012
  Key(Qt::Key_Down);                      // 16.01.2012
  Key(Qt::Key_Return);
  EXPECT_EQ(form->Edit1->Text(), QLocale().toString(QDate(2012, 1, 16), QLocale::ShortFormat));
  Key(Qt::Key_Tab);
  QTest::keyClicks(Focus(), "Anna");
  Key(Qt::Key_Tab);                       // Edit3, the forecast calendar opens on today
  Key(Qt::Key_PageDown);                  // next month
  Key(Qt::Key_Space);
  const QDate next = QDate::currentDate().addMonths(1);
  const QString month = ToQString(MonthLabel({next.year(), next.month(), 1}));
  EXPECT_EQ(form->Edit3->Text(), month);
  Key(Qt::Key_Tab);
  ASSERT_EQ(Focus(), form->BitBtn1);
  Key(Qt::Key_Space);
  ASSERT_TRUE(form->Timer1->Enabled());
  for (int tick = 0; tick < 10; ++tick) form->Timer1->Fire();
  EXPECT_EQ(hive.Store().Load(u"Anna" + ToText(month)), u"012345678876543210");
  EXPECT_TRUE(boxes.empty());
}

TEST_F(KeyboardTest, MenuOpensWithAltAndItsAccessKeys) {
  Key(Qt::Key_P, Qt::AltModifier);
  auto* popup = qobject_cast<QMenu*>(QApplication::activePopupWidget());
  ASSERT_NE(popup, nullptr);
  EXPECT_EQ(popup->objectName(), "Programm1");
  Key(Qt::Key_Escape);
  Key(Qt::Key_Escape);
  Key(0xDC /* Ü */, Qt::AltModifier);
  popup = qobject_cast<QMenu*>(QApplication::activePopupWidget());
  ASSERT_NE(popup, nullptr);
  EXPECT_EQ(popup->objectName(), "ber1");
  QTest::keyClick(popup, Qt::Key_C);  // "&Copyright"
  QCoreApplication::processEvents();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, product::kCopyright);
}

TEST_F(WindowTest, ScreenReadersHearEveryElementByName) {
  auto name = [](QWidget* w) { return QAccessible::queryAccessibleInterface(w)->text(QAccessible::Name); };
  EXPECT_EQ(name(form->Label[22]), "Partnerschaft: noch kein Wert");
  EXPECT_EQ(name(form->Label[4]), "Partnerschaft:");
  EXPECT_EQ(name(form->BitBtn1), "Ihre Selvora berechnen");
  EXPECT_EQ(name(form->Edit1), "Ihr Geburtsdatum");
  EXPECT_EQ(name(form->Image1), "Herz");
  for (QWidget* w : form->Client()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
    EXPECT_FALSE(name(w).isEmpty()) << w->objectName().toStdString();
  }
  form->Edit1->SetText("1.1.2000");
  form->Edit2->SetText("Anna");
  form->MonthCalendar2Click();
  form->BitBtn1Click();
  for (int tick = 0; tick < 10; ++tick) form->Timer1->Fire();
  EXPECT_EQ(name(form->Label[22]), "Partnerschaft: 0");
  EXPECT_EQ(name(form->Label[39]), "Party: 0");
}

}  // namespace
}  // namespace selvora::testing
