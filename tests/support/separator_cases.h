#pragma once

// Texts typed under number formats that a user can set by hand but no
// locale ships: one separator for both the fraction and the grouping, or no
// decimal separator at all. The same on both platforms.

#include <vector>

#include "automation/error.h"
#include "automation/number_format.h"

namespace tests::support {

struct SeparatorCase {
    const char* name;
    automation::NumberFormat format;
    const char* text;
    int expected;  // the Int16, when error is 0
    int error;
};

inline const std::vector<SeparatorCase>& separatorCases()
{
    using automation::errors::kOverflow;
    using automation::errors::kTypeMismatch;
    static const std::vector<SeparatorCase> cases = {
        // Read both ways, as 1.234 or as 1234: no guess.
        {"both ',': a fraction or a group", {",", ","}, "1,234", 0, kTypeMismatch},
        {"both '.': a fraction or a group", {".", "."}, "-32.767", 0, kTypeMismatch},
        {"both ',': only a fraction", {",", ","}, "1,5", 2, 0},
        {"both ',': only a fraction, after a zero", {",", ","}, "0,234", 0, 0},
        {"both ',': only a fraction, four digits before", {",", ","}, "1234,567", 1235, 0},
        {"both '.': only grouping", {".", "."}, "1.234.567", 0, kOverflow},
        {"both ',': neither", {",", ","}, "1,234,5", 0, kTypeMismatch},
        {"both ',': no separator", {",", ","}, "1234", 1234, 0},
        // No decimal separator: the invariant "." takes its place.
        {"no decimal separator: a fraction", {"", ","}, "2.5", 2, 0},
        {"no decimal separator: grouped", {"", ","}, "1,234.5", 1234, 0},
        {"no decimal separator, '.' groups", {"", "."}, "1.234", 0, kTypeMismatch},
        {"no decimal separator, '.' groups: a fraction", {"", "."}, "3.75", 4, 0},
    };
    return cases;
}

}  // namespace tests::support
