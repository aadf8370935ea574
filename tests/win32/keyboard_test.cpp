// The keyboard way through the Win32 window, with real key presses, where the
// shared suite's whole forecast without the mouse does not look: the dialog
// manager's Tab order skipping the hidden calendars, Shift+Tab opening a
// field's calendar too, the arrows held at the forecast calendar's limit, the
// menu's access keys; and the names Win32 hands a screen reader.
#include <windows.h>

#include <initializer_list>

#include "ProductInfo.h"
#include "Win32Backend.h"
#include "window_fixture.h"

namespace selvora::testing {
namespace {

using vcltest::Key;

class KeyboardTest : public WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    vcltest::Focus(*form->BitBtn1);
  }
  void Press(Key key) { vcltest::Press(*form, key); }
  static HWND Focus() { return GetFocus(); }
  static HWND Hwnd(const TControl* c) { return c->Impl().hwnd; }

  // Alt held while `key` goes down and up, then each of `then` alone: how a
  // person opens a menu by its access key and walks on from there.
  void AltThen(WORD key, std::initializer_list<WORD> then) {
    auto send = [](WORD vk, bool up) {
      INPUT input{};
      input.type = INPUT_KEYBOARD;
      input.ki.wVk = vk;
      const bool arrow = vk == VK_LEFT || vk == VK_RIGHT || vk == VK_UP || vk == VK_DOWN;
      input.ki.dwFlags = (up ? KEYEVENTF_KEYUP : 0) | (arrow ? KEYEVENTF_EXTENDEDKEY : 0);
      SendInput(1, &input, sizeof input);
    };
    send(VK_MENU, false);
    send(key, false);
    send(key, true);
    send(VK_MENU, true);
    for (WORD vk : then) {
      send(vk, false);
      send(vk, true);
    }
    // The menu runs its own loop inside the handling of these keys and
    // takes the rest of them from the queue.
    for (int round = 0; round < 50; ++round) {
      Application->ProcessMessages();
      Sleep(10);
    }
  }
};

TEST_F(KeyboardTest, TabFollowsTheDesignsOrderOpeningEachCalendarOnItsField) {
  ASSERT_EQ(Focus(), Hwnd(form->BitBtn1));
  Press(Key::Tab);
  EXPECT_EQ(Focus(), Hwnd(form->Edit1)) << "the hidden calendar is skipped";
  EXPECT_TRUE(form->MonthCalendar1->Visible());
  Press(Key::Tab);
  EXPECT_EQ(Focus(), Hwnd(form->Edit2));
  EXPECT_FALSE(form->MonthCalendar1->Visible()) << "leaving with Tab closes it";
  Press(Key::Tab);
  EXPECT_EQ(Focus(), Hwnd(form->Edit3));
  EXPECT_TRUE(form->MonthCalendar2->Visible());
  Press(Key::Escape);
  EXPECT_FALSE(form->MonthCalendar2->Visible());
  EXPECT_EQ(Focus(), Hwnd(form->Edit3));
  Press(Key::Tab);
  EXPECT_EQ(Focus(), Hwnd(form->BitBtn1));
  Press(Key::BackTab);
  EXPECT_EQ(Focus(), Hwnd(form->Edit3));
  EXPECT_TRUE(form->MonthCalendar2->Visible()) << "Shift+Tab reaches the field too";
}

TEST_F(KeyboardTest, ArrowsNeverMoveTheForecastCalendarBeforeToday) {
  Press(Key::Tab);
  Press(Key::Tab);
  Press(Key::Tab);  // Edit3
  ASSERT_TRUE(form->MonthCalendar2->Visible());
  Press(Key::Up);
  Press(Key::PageUp);
  Press(Key::Left);
  EXPECT_EQ(form->MonthCalendar2->Date(), Date());
}

TEST_F(KeyboardTest, MenuOpensWithAltAndTheAccessKeys) {
  // Alt+P opens "Programm"; Right walks on to "Über" (its own key, Ü, is
  // missing from the test display's US keyboard); C is "&Copyright".
  AltThen('P', {VK_RIGHT, 'C'});
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, product::kCopyright);
  EXPECT_TRUE(form->Visible());
  AltThen('P', {'B'});  // "&Beenden"
  EXPECT_FALSE(form->Visible());
}

// Win32 without Active Accessibility names an element by its window text:
// a picture by the description set on it, a label and the button by their
// captions.
TEST_F(WindowTest, WindowTextsNameEveryElementForScreenReaders) {
  EXPECT_EQ(win32::WindowText(form->Image1->Impl().hwnd), u"Herz");
  EXPECT_EQ(win32::WindowText(form->Image8->Impl().hwnd), u"Uhr: die Vorhersage wird berechnet");
  EXPECT_EQ(win32::WindowText(form->Label[4]->Impl().hwnd), u"Partnerschaft:");
  EXPECT_EQ(win32::WindowText(form->BitBtn1->Impl().hwnd), u"Ihre Selvora\r\nberechnen");
  for (TComponent* c : form->Components()) {
    auto* image = dynamic_cast<TImage*>(c);
    if (image != nullptr) {
      EXPECT_FALSE(win32::WindowText(image->Impl().hwnd).empty()) << image->Name();
    }
  }
}

}  // namespace
}  // namespace selvora::testing
