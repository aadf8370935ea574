// The window moved onto a monitor with another scale, as Windows tells a
// per-monitor aware program (WM_DPICHANGED, the new dots per inch and the
// window's suggested rectangle): the window takes the suggested place with
// the design's client area at the new scale, and every element its design
// place and size at that scale, in the form's font made again for it, the
// pictures in the artwork made for it. The message is delivered as Windows
// delivers it; Wine itself never sends it (it knows one scale).
//
// With SELVORA_DPI_SHOTS set to a folder (a Windows path), the window is
// also saved there at each scale as dpi-NNN.bmp, for a person to look at.
#include <windows.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "Pictures.h"
#include "Win32Backend.h"
#include "window_fixture.h"

namespace selvora::testing {
namespace {

int Px(int v, int dpi) { return MulDiv(v, dpi, 96); }

// Where an element's window lies in its form's client area, in device pixels.
RECT PlaceOf(HWND child) {
  RECT r{};
  GetWindowRect(child, &r);
  MapWindowPoints(nullptr, GetParent(child), reinterpret_cast<POINT*>(&r), 2);
  return r;
}

LOGFONTW FontOf(HWND hwnd) {
  auto* font = reinterpret_cast<HFONT>(SendMessageW(hwnd, WM_GETFONT, 0, 0));
  LOGFONTW logical{};
  if (font != nullptr) GetObjectW(font, sizeof logical, &logical);
  return logical;
}

// The two bitmaps hold the same pixels.
bool SamePixels(HBITMAP a, HBITMAP b) {
  DIBSECTION da{}, db{};
  if (GetObjectW(a, sizeof da, &da) != sizeof da || GetObjectW(b, sizeof db, &db) != sizeof db) return false;
  if (da.dsBm.bmWidth != db.dsBm.bmWidth || da.dsBm.bmHeight != db.dsBm.bmHeight) return false;
  return std::memcmp(da.dsBm.bmBits, db.dsBm.bmBits,
                     static_cast<std::size_t>(da.dsBm.bmWidthBytes) * da.dsBm.bmHeight) == 0;
}

// Saves the window's client area as a 24-bit BMP file.
void SaveShot(HWND hwnd, const std::wstring& path) {
  RECT client{};
  GetClientRect(hwnd, &client);
  const int w = client.right, h = client.bottom;
  HDC window = GetDC(hwnd);
  HDC memory = CreateCompatibleDC(window);
  BITMAPINFO info{};
  info.bmiHeader = {sizeof(BITMAPINFOHEADER), w, h, 1, 24, BI_RGB, 0, 0, 0, 0, 0};
  void* bits = nullptr;
  HBITMAP bitmap = CreateDIBSection(window, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  HGDIOBJ old = SelectObject(memory, bitmap);
  BitBlt(memory, 0, 0, w, h, window, 0, 0, SRCCOPY);
  GdiFlush();
  const DWORD stride = (static_cast<DWORD>(w) * 3 + 3) & ~3u, size = stride * static_cast<DWORD>(h);
  const DWORD headers = sizeof(BITMAPFILEHEADER) + sizeof(BITMAPINFOHEADER);
  BITMAPFILEHEADER file{0x4D42, headers + size, 0, 0, headers};
  HANDLE out = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (out != INVALID_HANDLE_VALUE) {
    DWORD written = 0;
    WriteFile(out, &file, sizeof file, &written, nullptr);
    WriteFile(out, &info.bmiHeader, sizeof info.bmiHeader, &written, nullptr);
    WriteFile(out, bits, size, &written, nullptr);
    CloseHandle(out);
  }
  SelectObject(memory, old);
  DeleteObject(bitmap);
  DeleteDC(memory);
  ReleaseDC(hwnd, window);
}

class DpiChange : public WindowTest {
 protected:
  HWND Window() const { return form->Impl().hwnd; }

  // WM_DPICHANGED as Windows sends it: the new scale in both halves of
  // wParam, the window's new rectangle (at `place`, its size scaled) behind
  // lParam. Returns that rectangle.
  RECT Deliver(int dpi, POINT place) {
    RECT now{};
    GetWindowRect(Window(), &now);
    const int old = form->Impl().dpi;
    RECT suggested{place.x, place.y, 0, 0};
    suggested.right = suggested.left + MulDiv(now.right - now.left, dpi, old);
    suggested.bottom = suggested.top + MulDiv(now.bottom - now.top, dpi, old);
    SendMessageW(Window(), WM_DPICHANGED, MAKEWPARAM(dpi, dpi), reinterpret_cast<LPARAM>(&suggested));
    RedrawWindow(Window(), nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    return suggested;
  }

  // The window and every element at the design's places scaled by dpi / 96.
  void ExpectAtScale(int dpi) {
    EXPECT_EQ(form->Impl().dpi, dpi);
    RECT client{};
    GetClientRect(Window(), &client);
    EXPECT_EQ(client.right, Px(726, dpi));
    EXPECT_EQ(client.bottom, Px(658, dpi));
    for (TComponent* c : form->Components()) {
      const auto* control = dynamic_cast<const TControl*>(c);
      if (control == nullptr) continue;
      SCOPED_TRACE(control->Name());
      const TControlImpl& impl = control->Impl();
      const TBounds design = control->BoundsRect();
      const RECT at = PlaceOf(impl.hwnd);
      const int width = at.right - at.left, height = at.bottom - at.top;
      EXPECT_EQ(at.left, Px(design.left, dpi));
      EXPECT_EQ(at.top, Px(design.top, dpi));
      // The form's font at this scale; a picture has no font.
      if (impl.kind != ControlKind::Image) {
        const LOGFONTW font = FontOf(impl.hwnd);
        EXPECT_EQ(font.lfHeight, -Px(11, dpi));
        const auto* label = dynamic_cast<const TLabel*>(control);
        EXPECT_EQ(font.lfWeight, label != nullptr && label->Bold() ? FW_BOLD : FW_NORMAL);
        EXPECT_STREQ(font.lfFaceName, L"Tahoma");
      }
      switch (impl.kind) {
        case ControlKind::Label:
          // Sized to its caption in the new font: the design width is that
          // width taken back to 96 dpi, so within a pixel of it.
          EXPECT_NEAR(width, Px(design.width, dpi), 1);
          EXPECT_GE(height, Px(13, dpi));
          EXPECT_LE(height, Px(13, dpi) + 2);
          break;
        case ControlKind::Calendar:
          // At least the design's size; where the control needs more in its
          // font (Wine's does), the design size grows with it, as when the
          // calendar is made.
          EXPECT_GE(width, Px(191, dpi));
          EXPECT_GE(height, Px(154, dpi));
          EXPECT_LE(width, Px(design.width, dpi) + 1);
          EXPECT_LE(height, Px(design.height, dpi) + 1);
          break;
        case ControlKind::Image: {
          EXPECT_EQ(width, Px(design.width, dpi));
          EXPECT_EQ(height, Px(design.height, dpi));
          if (!control->Visible()) break;
          // The artwork made for this scale, at the element's size.
          ASSERT_NE(impl.bitmap, nullptr);
          const auto* image = static_cast<const TImage*>(control);
          HBITMAP expected = vclwin32::LoadPicture(vclwin32::PictureResourceName(image->Picture(), dpi), width, height);
          ASSERT_NE(expected, nullptr);
          EXPECT_TRUE(SamePixels(impl.bitmap, expected));
          DeleteObject(expected);
          break;
        }
        case ControlKind::Edit:
        case ControlKind::Button:
          EXPECT_EQ(width, Px(design.width, dpi));
          EXPECT_EQ(height, Px(design.height, dpi));
          break;
      }
    }
    if (const char* folder = std::getenv("SELVORA_DPI_SHOTS"); folder != nullptr && *folder != '\0') {
      std::wstring path;
      for (const char* p = folder; *p != '\0'; ++p) path += static_cast<wchar_t>(static_cast<unsigned char>(*p));
      SaveShot(Window(), path + L"\\dpi-" + std::to_wstring(dpi) + L".bmp");
    }
  }
};

TEST_F(DpiChange, WindowElementsFontsAndPicturesTakeEachNewScaleAtTheSuggestedPlace) {
  const int start = form->Impl().dpi;
  RedrawWindow(Window(), nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
  {
    SCOPED_TRACE("as started");
    ExpectAtScale(start);
  }
  // The scales whose window fits the test's screen (1280 x 1024).
  struct Row {
    const char* what;
    int dpi;
    POINT place;
  };
  const Row rows[] = {
      {"onto a 150 % monitor", 144, {0, 0}},
      {"onto a 125 % monitor", 120, {60, 30}},
      {"back onto the first monitor", start, {20, 10}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    const RECT suggested = Deliver(row.dpi, row.place);
    RECT placed{};
    GetWindowRect(Window(), &placed);
    EXPECT_EQ(placed.left, suggested.left);
    EXPECT_EQ(placed.top, suggested.top);
    ExpectAtScale(row.dpi);
  }
}

TEST_F(DpiChange, PointerFindsTheElementsAtTheirNewPlaces) {
  // The hover that opens the birth-date calendar, and the one that closes
  // it, after the window moved onto a 150 % monitor: the elements' windows
  // lie where the design at that scale puts them.
  Deliver(144, {0, 0});  // the whole window on the test's screen
  ASSERT_EQ(form->Impl().dpi, 144);
  ASSERT_FALSE(form->MonthCalendar1->Visible());
  MoveOnto(*form->Edit1);
  EXPECT_TRUE(form->MonthCalendar1->Visible());
  MoveTo(kBareMiddle);
  EXPECT_FALSE(form->MonthCalendar1->Visible());
}

}  // namespace
}  // namespace selvora::testing
