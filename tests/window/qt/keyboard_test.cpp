// The menu's access keys and what a screen reader is told, as Qt delivers
// them (the keyboard rules themselves are the shared suite's).
#include <QAccessible>
#include <QApplication>
#include <QMenu>
#include <QTest>

#include "ProductInfo.h"
#include "QtBackend.h"
#include "window_fixture.h"

namespace selvora::testing {
namespace {

// A key with modifiers, to whatever has the focus.
void KeyWith(TForm& form, int key, Qt::KeyboardModifiers modifiers) {
  // With no focused widget the key goes to the window itself, so a null target never reaches
  // keyClick.
  QWidget* target = QApplication::focusWidget() != nullptr ? QApplication::focusWidget() : vclqt::Window(form);
  QTest::keyClick(target, static_cast<Qt::Key>(key), modifiers);
  QCoreApplication::processEvents();
}

// Starts from the button, so the access keys have to work while the focus is outside the menu bar.
TEST_F(WindowTest, MenuOpensWithAltAndItsAccessKeys) {
  vcltest::Focus(*form->BitBtn1);
  KeyWith(*form, Qt::Key_P, Qt::AltModifier);
  auto* popup = qobject_cast<QMenu*>(QApplication::activePopupWidget());
  ASSERT_NE(popup, nullptr);
  EXPECT_EQ(popup->objectName().toStdString(), "Programm1");
  // The first Escape closes the popup and leaves the menu bar in keyboard mode; the second leaves
  // that mode, so the next access key starts from a plain window.
  KeyWith(*form, Qt::Key_Escape, Qt::NoModifier);
  KeyWith(*form, Qt::Key_Escape, Qt::NoModifier);
  // Qt's key codes for Latin-1 letters equal the capital's character code, so the number can be
  // cast to Qt::Key directly.
  KeyWith(*form, 0xDC /* Ü */, Qt::AltModifier);
  popup = qobject_cast<QMenu*>(QApplication::activePopupWidget());
  ASSERT_NE(popup, nullptr);
  EXPECT_EQ(popup->objectName().toStdString(), "ber1");
  // Sent to the popup itself and without Alt: in an open menu the plain letter chooses the entry.
  QTest::keyClick(popup, Qt::Key_C);  // "&Copyright"
  QCoreApplication::processEvents();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, product::kCopyright);
}

TEST_F(WindowTest, ScreenReadersHearEveryElementByName) {
  // Reads the name through Qt's accessibility interface, the same way a screen reader gets it, not
  // from the control's caption.
  auto name = [](const TControl* control) {
    return QAccessible::queryAccessibleInterface(vclqt::Widget(*control))->text(QAccessible::Name).toStdString();
  };
  EXPECT_EQ(name(form->Label[22]), "Partnerschaft: noch kein Wert");
  EXPECT_EQ(name(form->Label[4]), "Partnerschaft:");
  EXPECT_EQ(name(form->BitBtn1), "Ihre Selvora berechnen");
  EXPECT_EQ(name(form->Edit1), "Ihr Geburtsdatum");
  EXPECT_EQ(name(form->Image1), "Herz");
  // Direct children only, so the inner parts of a composite widget are not asked for names; hidden
  // elements are included.
  for (QWidget* w : vclqt::Client(*form)->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
    EXPECT_FALSE(QAccessible::queryAccessibleInterface(w)->text(QAccessible::Name).isEmpty())
        << w->objectName().toStdString();
  }
  // Fills the fields and calls the handlers directly, without pointer moves. After ten ticks the
  // names of labels 22 and 39 must carry the revealed score in place of "noch kein Wert", so a
  // name fixed once at creation would fail here.
  form->Edit1->SetText(u"1.1.2000");
  form->Edit2->SetText(u"Anna");
  form->MonthCalendar2Click();
  form->BitBtn1Click();
  for (int tick = 0; tick < 10; ++tick) form->Timer1->Fire();
  EXPECT_EQ(name(form->Label[22]), "Partnerschaft: 0");
  EXPECT_EQ(name(form->Label[39]), "Party: 0");
}

}  // namespace
}  // namespace selvora::testing
