#include "app/win32/control_geometry.h"

namespace app::win32 {

int toPixels(int twips, UINT dpi) { return ::MulDiv(twips, static_cast<int>(dpi), kTwipsPerInch); }

PixelRect pixelRect(const ControlSpec& spec, UINT dpi)
{
    return {toPixels(spec.left, dpi), toPixels(spec.top, dpi), toPixels(spec.width, dpi),
            toPixels(spec.height, dpi)};
}

SIZE clientSize(UINT dpi) { return {toPixels(kClientWidthTwips, dpi), toPixels(kClientHeightTwips, dpi)}; }

}  // namespace app::win32
