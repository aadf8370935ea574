// The window's pictures: PNG resources decoded when first drawn (see
// Pictures.h).
#include "Pictures.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "Png.h"

namespace vclwin32 {

namespace {

// Turns PNG resources into 32-bit bitmaps with premultiplied alpha. EnsurePicture triggers the
// load on first need, LoadPicture finds the resource, and DecodePicture decodes it, premultiplies
// it and then copies or resamples it into a new DIB. Premultiplying has to come before resampling,
// or the colour of transparent pixels would bleed into the edges. Rows run top-down with no
// padding at four bytes a pixel, so pixel offsets are simply (y * width + x) * 4.
HBITMAP NewDib(int width, int height, unsigned char*& pixels) {
  BITMAPINFO dib{};
  dib.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  dib.bmiHeader.biWidth = width;
  dib.bmiHeader.biHeight = -height;  // top-down
  dib.bmiHeader.biPlanes = 1;
  dib.bmiHeader.biBitCount = 32;
  dib.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  HBITMAP bitmap = CreateDIBSection(nullptr, &dib, DIB_RGB_COLORS, &bits, nullptr, 0);
  pixels = static_cast<unsigned char*>(bits);
  return bitmap;
}

// The premultiplied picture scaled to the size the screen needs, each target
// pixel the area-weighted mean of the source pixels it covers: between the
// prepared scales (125 %, 175 %) the artwork stays smooth, where GDI's own
// stretching would drop or double whole rows.
HBITMAP Resample(const unsigned char* source, int width, int height, int targetWidth, int targetHeight) {
  unsigned char* out = nullptr;
  HBITMAP bitmap = NewDib(targetWidth, targetHeight, out);
  if (bitmap == nullptr) return nullptr;
  // Source pixels per target pixel. From 100 to 125 wide, sx is 0.8: target pixel 1 covers 0.8 to
  // 1.6, that is 0.2 of source pixel 0 and 0.6 of pixel 1.
  const double sx = static_cast<double>(width) / targetWidth, sy = static_cast<double>(height) / targetHeight;
  for (int ty = 0; ty < targetHeight; ++ty) {
    const double y0 = ty * sy, y1 = y0 + sy;
    for (int tx = 0; tx < targetWidth; ++tx) {
      const double x0 = tx * sx, x1 = x0 + sx;
      double sum[4] = {0, 0, 0, 0}, area = 0;
      // The extra 1 takes in a row that is only partly covered, and the limit by height keeps
      // rounding from reading past the last row.
      for (int y = static_cast<int>(y0); y < std::min(height, static_cast<int>(y1) + 1); ++y) {
        const double wy = std::min<double>(y + 1, y1) - std::max<double>(y, y0);
        // When y1 is a whole number the last row visited is merely touched and has no weight.
        if (wy <= 0) continue;
        for (int x = static_cast<int>(x0); x < std::min(width, static_cast<int>(x1) + 1); ++x) {
          const double w = wy * (std::min<double>(x + 1, x1) - std::max<double>(x, x0));
          if (w <= 0) continue;
          const unsigned char* px = source + (static_cast<std::size_t>(y) * width + x) * 4;
          for (int c = 0; c < 4; ++c) sum[c] += px[c] * w;
          area += w;
        }
      }
      unsigned char* target = out + (static_cast<std::size_t>(ty) * targetWidth + tx) * 4;
      // Dividing by the summed area gives the mean; 0.5 rounds it to the nearest value.
      for (int c = 0; c < 4; ++c) target[c] = static_cast<unsigned char>(area > 0 ? sum[c] / area + 0.5 : 0);
    }
  }
  GdiFlush();
  return bitmap;
}

}  // namespace

std::wstring PictureResourceName(std::string_view picture, int dpi) {
  const int percent = TImage::BitmapPercent(dpi / 96.0);
  std::wstring name;
  // Raises ASCII letters only, whatever the locale: "open" gives "OPEN_" followed by the
  // percentage.
  for (char c : picture) name += static_cast<wchar_t>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
  return name + L"_" + std::to_wstring(percent);
}

HBITMAP DecodePicture(const void* data, std::size_t size, int width, int height) {
  // Also keeps Resample from dividing by zero.
  if (width <= 0 || height <= 0) return nullptr;
  png::Pixels decoded;
  if (!png::Decode(static_cast<const unsigned char*>(data), size, decoded)) return nullptr;
  std::vector<unsigned char>& pixels = decoded.bgra;
  const int sourceWidth = decoded.width, sourceHeight = decoded.height;
  for (std::size_t i = 0; i < pixels.size(); i += 4) {
    const unsigned alpha = pixels[i + 3];
    // Adding 127 rounds to nearest: 200 at alpha 128 gives 25727 / 255 = 100. Alpha 255 leaves a
    // colour unchanged and alpha 0 makes it 0.
    for (int c = 0; c < 3; ++c) pixels[i + c] = static_cast<unsigned char>((pixels[i + c] * alpha + 127) / 255);
  }
  if (width != sourceWidth || height != sourceHeight)
    return Resample(pixels.data(), sourceWidth, sourceHeight, width, height);
  unsigned char* out = nullptr;
  HBITMAP bitmap = NewDib(width, height, out);
  if (bitmap == nullptr) return nullptr;
  // One copy is enough, since both sides have the same size and unpadded rows.
  std::memcpy(out, pixels.data(), pixels.size());
  GdiFlush();
  return bitmap;
}

HBITMAP LoadPicture(const std::wstring& resource, int width, int height) {
  HMODULE module = GetModuleHandleW(nullptr);
  HRSRC found = FindResourceW(module, resource.c_str(), MAKEINTRESOURCEW(10) /* RT_RCDATA */);
  if (found == nullptr) return nullptr;
  // Resource memory belongs to the module and is not freed here.
  const void* data = LockResource(LoadResource(module, found));
  return DecodePicture(data, SizeofResource(module, found), width, height);
}

void EnsurePicture(TControlImpl& impl) {
  if (impl.bitmap != nullptr || impl.picture.empty()) return;
  impl.bitmap = LoadPicture(impl.picture, impl.bitmapWidth, impl.bitmapHeight);
  // Cleared even when loading failed, so a missing or broken picture is tried once and not at
  // every call.
  impl.picture.clear();
}

}  // namespace vclwin32
