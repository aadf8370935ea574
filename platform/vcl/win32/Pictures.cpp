// The window's pictures: PNG resources decoded by the Windows Imaging
// Component when first drawn (see Pictures.h).
#include "Pictures.h"

#include <objbase.h>
#include <wincodec.h>

#include <algorithm>
#include <cstring>
#include <vector>

namespace win32 {

namespace {

// Releases a COM interface when it goes out of scope.
template <class T>
struct Com {
  T* p = nullptr;
  Com() = default;
  Com(const Com&) = delete;
  Com& operator=(const Com&) = delete;
  ~Com() {
    if (p != nullptr) p->Release();
  }
  T** operator&() { return &p; }
  T* operator->() const { return p; }
};

// The process's imaging factory, made on the first decode and kept: the
// thread that paints is the program's one thread, so COM is entered there
// once and never left.
IWICImagingFactory* Factory() {
  static IWICImagingFactory* factory = [] {
    IWICImagingFactory* made = nullptr;
    const HRESULT entered = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    // Another part of the program may have entered COM in the other model
    // already; the factory works in either.
    if (FAILED(entered) && entered != RPC_E_CHANGED_MODE) return made;
    if (FAILED(CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER, IID_IWICImagingFactory,
                                reinterpret_cast<void**>(&made))))
      made = nullptr;
    return made;
  }();
  return factory;
}

// Straight-alpha BGRA rows of the PNG, top down; false when WIC cannot read it.
bool Decode(const void* png, std::size_t size, std::vector<unsigned char>& pixels, UINT& width, UINT& height) {
  IWICImagingFactory* factory = Factory();
  if (factory == nullptr || png == nullptr || size == 0 || size > 0xFFFFFFFFu) return false;
  Com<IWICStream> stream;
  if (FAILED(factory->CreateStream(&stream)) ||
      FAILED(stream->InitializeFromMemory(static_cast<BYTE*>(const_cast<void*>(png)), static_cast<DWORD>(size))))
    return false;
  Com<IWICBitmapDecoder> decoder;
  if (FAILED(factory->CreateDecoder(GUID_ContainerFormatPng, nullptr, &decoder)) ||
      FAILED(decoder->Initialize(stream.p, WICDecodeMetadataCacheOnDemand)))
    return false;
  Com<IWICBitmapFrameDecode> frame;
  if (FAILED(decoder->GetFrame(0, &frame)) || FAILED(frame->GetSize(&width, &height)) || width == 0 || height == 0 ||
      width > 4096 || height > 4096)
    return false;
  // The PNG's 8-bit RGBA, with the channels put in GDI's order; colours stay
  // straight (WIC's own premultiplying would round differently).
  Com<IWICFormatConverter> converter;
  if (FAILED(factory->CreateFormatConverter(&converter)) ||
      FAILED(converter->Initialize(frame.p, GUID_WICPixelFormat32bppBGRA, WICBitmapDitherTypeNone, nullptr, 0.0,
                                   WICBitmapPaletteTypeCustom)))
    return false;
  pixels.resize(static_cast<std::size_t>(width) * height * 4);
  return SUCCEEDED(converter->CopyPixels(nullptr, width * 4, static_cast<UINT>(pixels.size()), pixels.data()));
}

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
  const double sx = static_cast<double>(width) / targetWidth, sy = static_cast<double>(height) / targetHeight;
  for (int ty = 0; ty < targetHeight; ++ty) {
    const double y0 = ty * sy, y1 = y0 + sy;
    for (int tx = 0; tx < targetWidth; ++tx) {
      const double x0 = tx * sx, x1 = x0 + sx;
      double sum[4] = {0, 0, 0, 0}, area = 0;
      for (int y = static_cast<int>(y0); y < std::min(height, static_cast<int>(y1) + 1); ++y) {
        const double wy = std::min<double>(y + 1, y1) - std::max<double>(y, y0);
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
      for (int c = 0; c < 4; ++c) target[c] = static_cast<unsigned char>(area > 0 ? sum[c] / area + 0.5 : 0);
    }
  }
  GdiFlush();
  return bitmap;
}

}  // namespace

std::wstring PictureResourceName(std::string_view picture, int dpi) {
  const int percent = dpi <= 96 ? 100 : dpi <= 144 ? 150 : 200;
  std::wstring name;
  for (char c : picture) name += static_cast<wchar_t>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
  return name + L"_" + std::to_wstring(percent);
}

HBITMAP DecodePicture(const void* png, std::size_t size, int width, int height) {
  if (width <= 0 || height <= 0) return nullptr;
  std::vector<unsigned char> pixels;
  UINT sourceWidth = 0, sourceHeight = 0;
  if (!Decode(png, size, pixels, sourceWidth, sourceHeight)) return nullptr;
  for (std::size_t i = 0; i < pixels.size(); i += 4) {
    const unsigned alpha = pixels[i + 3];
    for (int c = 0; c < 3; ++c) pixels[i + c] = static_cast<unsigned char>((pixels[i + c] * alpha + 127) / 255);
  }
  if (static_cast<UINT>(width) != sourceWidth || static_cast<UINT>(height) != sourceHeight)
    return Resample(pixels.data(), static_cast<int>(sourceWidth), static_cast<int>(sourceHeight), width, height);
  unsigned char* out = nullptr;
  HBITMAP bitmap = NewDib(width, height, out);
  if (bitmap == nullptr) return nullptr;
  std::memcpy(out, pixels.data(), pixels.size());
  GdiFlush();
  return bitmap;
}

HBITMAP LoadPicture(const std::wstring& resource, int width, int height) {
  HMODULE module = GetModuleHandleW(nullptr);
  HRSRC found = FindResourceW(module, resource.c_str(), MAKEINTRESOURCEW(10) /* RT_RCDATA */);
  if (found == nullptr) return nullptr;
  const void* data = LockResource(LoadResource(module, found));
  return DecodePicture(data, SizeofResource(module, found), width, height);
}

void EnsurePicture(TControlImpl& impl) {
  if (impl.bitmap != nullptr || impl.picture.empty()) return;
  impl.bitmap = LoadPicture(impl.picture, impl.bitmapWidth, impl.bitmapHeight);
  impl.picture.clear();
}

}  // namespace win32
