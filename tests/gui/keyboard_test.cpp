// The keyboard way through a forecast and what a screen reader is told.
#include <QAccessible>
#include <QApplication>
#include <QMenu>

#include "ProductInfo.h"
#include "forecast.h"
#include "gui_fixture.h"

namespace selvora::testing {
namespace {

using vcltest::Key;

// Walks the form by keyboard alone and checks focus, calendars, menu and the names told to a
// screen reader. SetUp puts the focus on the button, the last stop in the tab order, so the first
// Tab of a test lands in Edit1. Press sends plain keys through the form, while KeyWith sends keys
// with modifiers to whatever has the focus and then processes the waiting events. Reveals are
// advanced by firing Timer1 by hand, ten ticks for a whole one, so no test waits on a clock.
class KeyboardTest : public WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    W(form->BitBtn1)->setFocus(Qt::OtherFocusReason);
  }
  void Press(Key key) { vcltest::Press(*form, key); }
  // A key with modifiers, to whatever has the focus.
  void KeyWith(int key, Qt::KeyboardModifiers modifiers) {
    // Falls back to the window when no widget has the focus, so the key is not sent to a null
    // target.
    QWidget* target = QApplication::focusWidget() != nullptr ? QApplication::focusWidget() : vclqt::Window(*form);
    QTest::keyClick(target, static_cast<Qt::Key>(key), modifiers);
    QCoreApplication::processEvents();
  }
  static QWidget* Focus() { return QApplication::focusWidget(); }
};

TEST_F(KeyboardTest, TabVisitsTheFieldsAndTheButtonOpeningEachCalendarOnItsField) {
  Press(Key::Tab);
  EXPECT_EQ(Focus(), W(form->Edit1));
  EXPECT_TRUE(form->MonthCalendar1->Visible());
  Press(Key::Tab);
  EXPECT_EQ(Focus(), W(form->Edit2));
  EXPECT_FALSE(form->MonthCalendar1->Visible()) << "leaving with Tab closes it";
  Press(Key::Tab);
  EXPECT_EQ(Focus(), W(form->Edit3));
  EXPECT_TRUE(form->MonthCalendar2->Visible());
  Press(Key::Escape);
  EXPECT_FALSE(form->MonthCalendar2->Visible());
  EXPECT_EQ(Focus(), W(form->Edit3));
  Press(Key::Tab);
  EXPECT_EQ(Focus(), W(form->BitBtn1));
  Press(Key::BackTab);
  EXPECT_EQ(Focus(), W(form->Edit3));
}

TEST_F(KeyboardTest, WholeForecastWithoutTheMouse) {
  Press(Key::Tab);    // Edit1, its calendar opens on 10.01.2012
  Press(Key::Left);   // 09.01.2012
  Press(Key::Down);   // 16.01.2012
  Press(Key::Enter);
  EXPECT_EQ(form->Edit1->Text(), DateToStr({2012, 1, 16}));
  Press(Key::Tab);
  vcltest::Type(*form, u"Anna");
  Press(Key::Tab);       // Edit3, the forecast calendar opens on today
  Press(Key::PageDown);  // next month
  Press(Key::Space);
  // addMonths keeps to the end of a shorter month, so 31 January still leads to February; only
  // month and year enter the label.
  const QDate next = QDate::currentDate().addMonths(1);
  const Text month = MonthLabel({next.year(), next.month(), 1});
  EXPECT_EQ(form->Edit3->Text(), month);
  Press(Key::Tab);
  ASSERT_EQ(Focus(), W(form->BitBtn1));
  Press(Key::Space);
  ASSERT_TRUE(form->Timer1->Enabled());
  for (int tick = 0; tick < 10; ++tick) form->Timer1->Fire();
  EXPECT_EQ(hive.Store().Load(u"Anna" + month), u"012345678876543210");
  EXPECT_TRUE(boxes.empty());
}

TEST_F(KeyboardTest, MenuOpensWithAltAndItsAccessKeys) {
  KeyWith(Qt::Key_P, Qt::AltModifier);
  auto* popup = qobject_cast<QMenu*>(QApplication::activePopupWidget());
  ASSERT_NE(popup, nullptr);
  EXPECT_EQ(popup->objectName(), "Programm1");
  KeyWith(Qt::Key_Escape, Qt::NoModifier);
  KeyWith(Qt::Key_Escape, Qt::NoModifier);
  KeyWith(0xDC /* Ü */, Qt::AltModifier);
  // Looked up again, as the popup found first was closed by Escape and this must be the other
  // menu.
  popup = qobject_cast<QMenu*>(QApplication::activePopupWidget());
  ASSERT_NE(popup, nullptr);
  EXPECT_EQ(popup->objectName(), "ber1");
  // Inside an open menu the access key works without Alt, and the box is captured by the fixture's
  // hook, so nothing blocks here.
  QTest::keyClick(popup, Qt::Key_C);  // "&Copyright"
  QCoreApplication::processEvents();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, product::kCopyright);
}

TEST_F(WindowTest, ScreenReadersHearEveryElementByName) {
  auto name = [](QWidget* w) { return QAccessible::queryAccessibleInterface(w)->text(QAccessible::Name); };
  EXPECT_EQ(name(W(form->Label[22])), "Partnerschaft: noch kein Wert");
  EXPECT_EQ(name(W(form->Label[4])), "Partnerschaft:");
  EXPECT_EQ(name(W(form->BitBtn1)), "Ihre Selvora berechnen");
  EXPECT_EQ(name(W(form->Edit1)), "Ihr Geburtsdatum");
  EXPECT_EQ(name(W(form->Image1)), "Herz");
  for (QWidget* w : vclqt::Client(*form)->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
    EXPECT_FALSE(name(w).isEmpty()) << w->objectName().toStdString();
  }
  form->Edit1->SetText(u"1.1.2000");
  form->Edit2->SetText(u"Anna");
  form->MonthCalendar2Click();
  form->BitBtn1Click();
  for (int tick = 0; tick < 10; ++tick) form->Timer1->Fire();
  // The script's first and last scores are both 0, and the name changes from "noch kein Wert" to
  // the digit once it is revealed.
  EXPECT_EQ(name(W(form->Label[22])), "Partnerschaft: 0");
  EXPECT_EQ(name(W(form->Label[39])), "Party: 0");
}

}  // namespace
}  // namespace selvora::testing
