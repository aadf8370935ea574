// The window's pictures over plain Win32: the artwork is kept compressed in
// the executable's resources (one PNG per picture and scale, RCDATA named
// NAME_PERCENT) and decoded (Png.h) when a picture is first drawn, into the
// premultiplied bitmap GDI's AlphaBlend draws.
//
// Decoding keeps every pixel: the PNG's straight-alpha colours are read as
// they are and premultiplied here, rounded to the nearest value. A picture
// made for another scale than the screen's is brought to the element's size
// by area averaging. Does not draw: the picture class's paint does
// (Controls.cpp), and it shows a picture that cannot be read as a bare face.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "Win32Backend.h"

namespace vclwin32 {

// The resource of `picture` ("group1", "clock_arrow", ...) made for the
// screen's `dpi`: the scale TImage::BitmapPercent picks.
std::wstring PictureResourceName(std::string_view picture, int dpi);

// The PNG `data` (`size` bytes) as a premultiplied top-down 32-bit DIB of
// `width` x `height`; nullptr when the bytes are not a picture png::Decode
// reads or the size is empty.
HBITMAP DecodePicture(const void* data, std::size_t size, int width, int height);

// The same for the RCDATA resource `resource` of the executable; nullptr
// when there is no such resource.
HBITMAP LoadPicture(const std::wstring& resource, int width, int height);

// Decodes a picture element's artwork on its first paint (`impl.picture`
// names its resource): once; a picture that cannot be read stays a bare face.
void EnsurePicture(TControlImpl& impl);

}  // namespace vclwin32
