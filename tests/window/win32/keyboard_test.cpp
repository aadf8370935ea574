// What only Win32 can say, with real key presses: the menu's access keys
// through the system's menu loop, and the window texts Win32 hands whatever
// reads them (the keyboard rules themselves are the shared suite's).
#include <windows.h>

#include <functional>
#include <initializer_list>

#include "ProductInfo.h"
#include "Win32Backend.h"
#include "window_fixture.h"

namespace selvora::testing {
namespace {

class KeyboardTest : public WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    vcltest::Focus(*form->BitBtn1);
  }
  // Alt held while `key` goes down and up, then each of `then` alone: how a
  // person opens a menu by its access key and walks on from there. Returns
  // once `done` holds, false when it does not within five seconds.
  bool AltThen(WORD key, std::initializer_list<WORD> then, const std::function<bool()>& done) {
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
    // takes the rest of them from the queue; between turns the test sleeps
    // only until the next message arrives.
    const ULONGLONG deadline = GetTickCount64() + 5000;
    for (;;) {
      Application->ProcessMessages();
      if (done()) return true;
      if (GetTickCount64() >= deadline) return false;
      MsgWaitForMultipleObjects(0, nullptr, FALSE, 50, QS_ALLINPUT);
    }
  }
};

TEST_F(KeyboardTest, MenuOpensWithAltAndTheAccessKeys) {
  // Alt+P opens "Programm"; Right walks on to "Über" (its own key, Ü, is
  // missing from the test display's US keyboard); C is "&Copyright".
  ASSERT_TRUE(AltThen('P', {VK_RIGHT, 'C'}, [this] { return !boxes.empty(); }));
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, product::kCopyright);
  EXPECT_TRUE(form->Visible());
  EXPECT_TRUE(AltThen('P', {'B'}, [this] { return !form->Visible(); })) << "\"&Beenden\" closes the window";
}

// What reads window texts instead of Active Accessibility (screen_reader_test)
// finds a picture's description there, a label's and the button's captions.
TEST_F(WindowTest, WindowTextsNameEveryElementForScreenReaders) {
  EXPECT_EQ(vclwin32::WindowText(form->Image1->Impl().hwnd), u"Herz");
  EXPECT_EQ(vclwin32::WindowText(form->Image8->Impl().hwnd), u"Uhr: die Vorhersage wird berechnet");
  EXPECT_EQ(vclwin32::WindowText(form->Label[4]->Impl().hwnd), u"Partnerschaft:");
  EXPECT_EQ(vclwin32::WindowText(form->BitBtn1->Impl().hwnd), u"Ihre Selvora\r\nberechnen");
  for (TComponent* c : form->Components()) {
    auto* image = dynamic_cast<TImage*>(c);
    if (image != nullptr) {
      EXPECT_FALSE(vclwin32::WindowText(image->Impl().hwnd).empty()) << image->Name();
    }
  }
}

}  // namespace
}  // namespace selvora::testing
