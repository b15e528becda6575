#pragma once

// The one window's controls, in creation order, with their geometry in twips
// (1/1440 inch) from the top-left corner of the client area. Both the Qt and
// the Win32 window are built from this table.

#include <algorithm>
#include <array>
#include <cstddef>
#include <string_view>

#include "exchange/variable_binding.h"

namespace app {

enum class ControlKind { Label, TextBox, Button };

struct ControlSpec {
    std::string_view name;
    ControlKind kind;
    std::string_view caption;
    int left;
    int top;
    int width;
    int height;
    int focusOrder;  // 0: takes no focus
};

inline constexpr std::string_view kFormName = "Form1";
inline constexpr std::string_view kApplicationTitle = "Kesmira";
inline constexpr int kClientWidthTwips = 4680;
inline constexpr int kClientHeightTwips = 4980;

inline constexpr std::array<ControlSpec, 9> kControls = {{
    {"Label1", ControlKind::Label, "VAR00001", 405, 525, 1500, 465, 0},
    {"Text1", ControlKind::TextBox, "", 2025, 525, 2055, 465, 1},
    {"Label2", ControlKind::Label, "VAR00002", 405, 1170, 1500, 465, 0},
    {"Text2", ControlKind::TextBox, "", 2025, 1170, 2055, 465, 2},
    {"Label3", ControlKind::Label, "VAR00001 (Child)", 405, 1980, 1500, 465, 0},
    {"Text3", ControlKind::TextBox, "", 2025, 1980, 2055, 465, 3},
    {"Label4", ControlKind::Label, "VAR00002 (Child)", 405, 2700, 1500, 465, 0},
    {"Text4", ControlKind::TextBox, "", 2025, 2700, 2055, 465, 4},
    {"Command1", ControlKind::Button, "Set Values", 1215, 4005, 2295, 735, 5},
}};

// Every row of the exchange names a text box of the window.
constexpr bool isTextBox(std::string_view name)
{
    return std::ranges::any_of(kControls, [name](const ControlSpec& entry) {
        return entry.name == name && entry.kind == ControlKind::TextBox;
    });
}
static_assert(std::ranges::all_of(exchange::kBindings,
                                  [](const exchange::VariableBinding& row) { return isTextBox(row.textBox); }),
              "a binding names no text box of the window");

// The control that has the focus when the window opens.
constexpr const ControlSpec& firstFocus() { return *std::ranges::find(kControls, 1, &ControlSpec::focusOrder); }
static_assert(std::ranges::count(kControls, 1, &ControlSpec::focusOrder) == 1, "one control takes the focus first");

// A box is named by the label created just before it: screen readers name an
// edit box after the control that precedes it, and reports name a row so.
constexpr std::string_view labelCaptionOf(std::string_view textBox)
{
    for (std::size_t index = 1; index < kControls.size(); ++index)
        if (kControls[index].name == textBox && kControls[index - 1].kind == ControlKind::Label)
            return kControls[index - 1].caption;
    return textBox;
}

constexpr bool everyBoxFollowsItsLabel()
{
    for (std::size_t index = 0; index < kControls.size(); ++index)
        if (kControls[index].kind == ControlKind::TextBox &&
            (index == 0 || kControls[index - 1].kind != ControlKind::Label))
            return false;
    return true;
}
static_assert(everyBoxFollowsItsLabel());

// Both windows show their captions in this size of the platform's dialog
// font. The labels were laid out for it: at the 9 points of today's desktops
// "VAR00001 (Child)" loses its first characters.
inline constexpr int kFontPoints = 8;

inline constexpr int kTwipsPerInch = 1440;

// Twips to pixels at a resolution in dots per inch, rounded half away from
// zero. Both windows place their controls through this one function.
constexpr int twipsToPixels(int twips, int dpi)
{
    const long long scaled = static_cast<long long>(twips) * dpi;
    const long long half = kTwipsPerInch / 2;
    return static_cast<int>((scaled < 0 ? scaled - half : scaled + half) / kTwipsPerInch);
}

struct PixelRect {
    int left;
    int top;
    int width;
    int height;
    bool operator==(const PixelRect&) const = default;
};

struct PixelSize {
    int width;
    int height;
    bool operator==(const PixelSize&) const = default;
};

constexpr PixelRect pixelRect(const ControlSpec& entry, int dpi)
{
    return {twipsToPixels(entry.left, dpi), twipsToPixels(entry.top, dpi), twipsToPixels(entry.width, dpi),
            twipsToPixels(entry.height, dpi)};
}

constexpr PixelSize clientSize(int dpi)
{
    return {twipsToPixels(kClientWidthTwips, dpi), twipsToPixels(kClientHeightTwips, dpi)};
}

}  // namespace app
