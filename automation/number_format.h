#pragma once

#include <string>

namespace automation {

// The user's regional number format, as plain data so that the conversions
// stay free of any toolkit. Separators are UTF-8 and may be more than one byte.
struct NumberFormat {
    std::string decimalSeparator = ".";
    std::string groupSeparator = ",";
};

}  // namespace automation
