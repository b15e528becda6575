#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "automation/number_format.h"

namespace automation {

// A number read from text, kept exactly in decimal so that rounding sees the
// digits the user wrote: the value is 0.digits times ten to pointPosition,
// negated when negative. digits has no leading or trailing zeros, so zero has
// none at all.
struct DecimalText {
    bool negative = false;
    std::string digits;
    std::int64_t pointPosition = 0;

    bool isZero() const { return digits.empty(); }
};

// Reads a number as a user writes it: blanks around, a sign, the regional
// separators (digits grouped by threes), an exponent. Gives nothing when the
// text is not a number, or when the format has one separator for both and
// the text reads as two different numbers. A format without a decimal
// separator reads a fraction after the invariant ".".
std::optional<DecimalText> parseNumberText(std::string_view text, const NumberFormat& format);

// The text without the blanks around it: space, tab, line feed, carriage
// return, vertical tab, form feed, no-break space (U+00A0) and narrow
// no-break space (U+202F), in any number and mix.
std::string_view trimBlanks(std::string_view text);

}  // namespace automation
