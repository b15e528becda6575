#pragma once

// The one window's controls, in creation order, with their geometry in twips
// (1/1440 inch) from the top-left corner of the client area. Both the Qt and
// the Win32 window are built from this table.

#include <array>
#include <string_view>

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

inline constexpr int kTwipsPerInch = 1440;

// Twips to pixels at a given resolution in dots per inch, rounded to nearest.
constexpr int twipsToPixels(int twips, int dpi)
{
    return (twips * dpi + kTwipsPerInch / 2) / kTwipsPerInch;
}

}  // namespace app
