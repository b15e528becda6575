/*
 * Scales the form table's twip measures to pixels for a given DPI.
 */
#include "app/win32/control_geometry.h"

namespace app::win32 {

int toPixels(int twips, UINT dpi) { return ::MulDiv(twips, static_cast<int>(dpi), kTwipsPerInch); }

PixelRect pixelRect(const ControlSpec& entry, UINT dpi)
{
    // Each measure is rounded by itself: at 96 DPI, left 100 and width 100 give 7 and 7, though
    // 200 twips give 13.
    return {toPixels(entry.left, dpi), toPixels(entry.top, dpi), toPixels(entry.width, dpi),
            toPixels(entry.height, dpi)};
}

SIZE clientSize(UINT dpi) { return {toPixels(kClientWidthTwips, dpi), toPixels(kClientHeightTwips, dpi)}; }

}  // namespace app::win32
