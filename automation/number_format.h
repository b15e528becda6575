#pragma once

#include <string>
#include <string_view>

namespace automation {

// The user's regional number format, as plain data so that the conversions
// stay free of any toolkit. Separators are UTF-8 and may be more than one byte.
struct NumberFormat {
    std::string decimalSeparator = ".";
    std::string groupSeparator = ",";
};

// The separator a fraction is read and written with: the format's own, or
// the invariant "." where the format has none, since without one no
// fraction could be typed or shown.
inline std::string_view decimalSeparatorOf(const NumberFormat& format)
{
    return format.decimalSeparator.empty() ? std::string_view(".") : std::string_view(format.decimalSeparator);
}

}  // namespace automation
