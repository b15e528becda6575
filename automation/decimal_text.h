#pragma once

#include <charconv>
#include <span>

namespace automation {

// A Double's exact decimal text rounded half to even to `precision` digits,
// in `style` scientific or general: as printf writes it in the "C" locale
// with "%.*e" or "%.*g", and so as std::to_chars writes it with the same
// style and precision, whatever the program's locale. Written into
// `buffer`, which must hold it; gives the end of the text.
const char* decimalText(double value, std::chars_format style, int precision, std::span<char> buffer);

}  // namespace automation
