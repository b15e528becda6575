#pragma once

#include <windows.h>

#include "app/form_layout.h"

namespace app::win32 {

struct PixelRect {
    int left;
    int top;
    int width;
    int height;
    bool operator==(const PixelRect&) const = default;
};

// Twips to device pixels at a window's resolution, rounded half away from zero.
int toPixels(int twips, UINT dpi);
PixelRect pixelRect(const ControlSpec& entry, UINT dpi);
SIZE clientSize(UINT dpi);

}  // namespace app::win32
