// The window's pictures as the Win32 window draws them: decoded from the
// executable's PNG resources by the program's own reader, every picture
// at every scale must give exactly the premultiplied pixels of its artwork;
// bytes that are not a picture give no bitmap (a bare face) rather than a
// wrong one; and the window, once painted, holds each group picture at its
// element's size.
#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

#include "Pictures.h"
#include "Win32Backend.h"
#include "window_fixture.h"

namespace selvora::testing {
namespace {

// FNV-1a over the bitmap's rows, top down, 32 bits a pixel.
std::uint64_t PixelHash(HBITMAP bitmap) {
  DIBSECTION dib{};
  if (GetObjectW(bitmap, sizeof dib, &dib) != sizeof dib || dib.dsBm.bmBits == nullptr) return 0;
  const auto* bytes = static_cast<const unsigned char*>(dib.dsBm.bmBits);
  const std::size_t size = static_cast<std::size_t>(dib.dsBm.bmWidthBytes) * dib.dsBm.bmHeight;
  std::uint64_t hash = 1469598103934665603ull;
  for (std::size_t i = 0; i < size; ++i) hash = (hash ^ bytes[i]) * 1099511628211ull;
  return hash;
}

// The RCDATA resource's bytes.
std::vector<unsigned char> ResourceBytes(const std::wstring& name) {
  HMODULE module = GetModuleHandleW(nullptr);
  HRSRC found = FindResourceW(module, name.c_str(), MAKEINTRESOURCEW(10));
  if (found == nullptr) return {};
  const auto* data = static_cast<const unsigned char*>(LockResource(LoadResource(module, found)));
  return {data, data + SizeofResource(module, found)};
}

TEST(Pictures, EveryPictureAtEveryScaleDecodesToItsArtworksPixels) {
  // Oracle: the hash of each artwork's pixels, premultiplied with rounding
  // to the nearest ((c * a + 127) / 255), as the window showed them when the
  // pictures were kept as uncompressed 32-bit bitmaps. A new rendering of the
  // artwork (resources/render.sh) changes these on purpose.
  struct Row {
    const char* what;
    const char* picture;
    int dpi;
    int size;
    std::uint64_t hash;
  };
  const Row rows[] = {
      {"group1 at 100 %", "group1", 96, 128, 0xf13505c906c839e7ull},
      {"group1 at 150 %", "group1", 144, 192, 0xbf3757d98c3530efull},
      {"group1 at 200 %", "group1", 192, 256, 0xf91211f55bb6f1ffull},
      {"group2 at 100 %", "group2", 96, 128, 0x6b04934edc997dd8ull},
      {"group2 at 150 %", "group2", 144, 192, 0x7c1bdd33a653eec5ull},
      {"group2 at 200 %", "group2", 192, 256, 0x1651039d5a782b02ull},
      {"group3 at 100 %", "group3", 96, 128, 0x5787caa0ac1dc621ull},
      {"group3 at 150 %", "group3", 144, 192, 0x27d1fb3efa0e0baeull},
      {"group3 at 200 %", "group3", 192, 256, 0x061509eb462d2767ull},
      {"group4 at 100 %", "group4", 96, 128, 0xab0335c04e0d48b7ull},
      {"group4 at 150 %", "group4", 144, 192, 0x6cf21f07856a20f4ull},
      {"group4 at 200 %", "group4", 192, 256, 0xcd78e62450a25787ull},
      {"group5 at 100 %", "group5", 96, 128, 0x7af9dc7fae69e356ull},
      {"group5 at 150 %", "group5", 144, 192, 0x57c94b988b0e3e7bull},
      {"group5 at 200 %", "group5", 192, 256, 0xa18687b3113840ebull},
      {"group6 at 100 %", "group6", 96, 128, 0xa96260da9df7c9faull},
      {"group6 at 150 %", "group6", 144, 192, 0x9b9bd64909d594c0ull},
      {"group6 at 200 %", "group6", 192, 256, 0x2ad11eead22df71eull},
      {"clock at 100 %", "clock", 96, 24, 0x1437d086ec40ac01ull},
      {"clock at 150 %", "clock", 144, 36, 0x36d10da0d17721c3ull},
      {"clock at 200 %", "clock", 192, 48, 0x662e80d8bec32a9aull},
      {"clock_arrow at 100 %", "clock_arrow", 96, 24, 0x42947d898079c35eull},
      {"clock_arrow at 150 %", "clock_arrow", 144, 36, 0xa07b135118764589ull},
      {"clock_arrow at 200 %", "clock_arrow", 192, 48, 0xe990f6686990836aull},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    HBITMAP bitmap = vclwin32::LoadPicture(vclwin32::PictureResourceName(row.picture, row.dpi), row.size, row.size);
    ASSERT_NE(bitmap, nullptr);
    BITMAP info{};
    GetObjectW(bitmap, sizeof info, &info);
    EXPECT_EQ(info.bmWidth, row.size);
    EXPECT_EQ(info.bmHeight, row.size);
    EXPECT_EQ(PixelHash(bitmap), row.hash);
    DeleteObject(bitmap);
  }
}

TEST(Pictures, BytesThatAreNoPictureGiveNoBitmap) {
  const std::vector<unsigned char> png = ResourceBytes(vclwin32::PictureResourceName("group1", 96));
  ASSERT_GT(png.size(), 100u);
  std::vector<unsigned char> damaged = png;
  damaged[damaged.size() / 2] ^= 0xFF;  // inside the compressed data: its checksum fails
  const std::vector<unsigned char> bmpHeader = {'B', 'M', 0, 0, 0, 0, 0, 0, 0, 0, 54, 0, 0, 0};
  struct Row {
    const char* what;
    std::vector<unsigned char> bytes;
  };
  const Row rows[] = {
      {"cut off halfway", {png.begin(), png.begin() + static_cast<std::ptrdiff_t>(png.size() / 2)}},
      {"the signature alone", {png.begin(), png.begin() + 8}},
      {"a damaged byte in the data", damaged},
      {"not a PNG at all", bmpHeader},
      {"empty", {}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    HBITMAP bitmap = vclwin32::DecodePicture(row.bytes.data(), row.bytes.size(), 128, 128);
    EXPECT_EQ(bitmap, nullptr);
    if (bitmap != nullptr) DeleteObject(bitmap);
  }
  EXPECT_EQ(vclwin32::LoadPicture(L"NO_SUCH_PICTURE_100", 128, 128), nullptr);
  // The whole file, for contrast: the rows above fail for what was done to it.
  HBITMAP whole = vclwin32::DecodePicture(png.data(), png.size(), 128, 128);
  EXPECT_NE(whole, nullptr);
  if (whole != nullptr) DeleteObject(whole);
}

using PicturesInWindow = WindowTest;

TEST_F(PicturesInWindow, PaintedWindowHoldsEachGroupPictureAtItsElementsSize) {
  RedrawWindow(form->Impl().hwnd, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
  for (const TImage* image : {form->Image1, form->Image2, form->Image3, form->Image4, form->Image5, form->Image6}) {
    SCOPED_TRACE(image->Name());
    const TControlImpl& impl = image->Impl();
    ASSERT_NE(impl.bitmap, nullptr);
    RECT client{};
    GetClientRect(impl.hwnd, &client);
    BITMAP info{};
    GetObjectW(impl.bitmap, sizeof info, &info);
    EXPECT_EQ(info.bmWidth, client.right);
    EXPECT_EQ(info.bmHeight, client.bottom);
  }
}

}  // namespace
}  // namespace selvora::testing
