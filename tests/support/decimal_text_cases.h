#pragma once

// A Double's digits from automation::decimalText against the standard
// library's std::to_chars, which is the judge: the values whose texts are
// easy to get wrong, random bit patterns, and the comparison itself. The
// same on both platforms.

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "automation/decimal_text.h"

namespace tests::support {

struct DecimalTextCase {
    const char* name;
    double value;
};

inline const std::vector<DecimalTextCase>& decimalTextCases()
{
    using Limits = std::numeric_limits<double>;
    static const std::vector<DecimalTextCase> cases = {
        {"zero", 0.0},
        {"negative zero", -0.0},
        {"3.75", 3.75},
        {"0.1", 0.1},
        {"a third", 1.0 / 3.0},
        {"halfway at 15 digits", 100000000000000.5},
        {"halfway at 7 digits", 12345685.0},
        {"halfway below one", 0.125},
        {"1e15", 1e15},
        {"1e22", 1e22},
        {"1e-5", 1e-5},
        {"negative", -2.5},
        {"largest", Limits::max()},
        {"smallest normal", Limits::min()},
        {"smallest", Limits::denorm_min()},
        {"a Single's largest", double{std::numeric_limits<float>::max()}},
        {"2^53 + 1 away", 9007199254740993.0},
        {"infinity", Limits::infinity()},
        {"-infinity", -Limits::infinity()},
    };
    return cases;
}

// Doubles from random bits, of every exponent, both signs; no NaN, whose
// text carries no digits to compare.
inline std::vector<double> randomDoubles(std::size_t count, std::uint64_t seed)
{
    std::mt19937_64 bits(seed);
    std::vector<double> values;
    while (values.size() < count) {
        const std::uint64_t pattern = bits();
        double value;
        std::memcpy(&value, &pattern, sizeof value);
        if (!std::isnan(value))
            values.push_back(value);
    }
    return values;
}

// The first style and precision at which the two texts of `value` differ,
// said in words, or empty. The precisions are those the conversions use (a
// Single's 7, a Double's 15, and every digit of an exact value), and the
// shortest that always reads back (17).
inline std::string firstDecimalTextDifference(double value)
{
    for (const std::chars_format style : {std::chars_format::scientific, std::chars_format::general})
        for (const int precision : {0, 1, 7, 15, 17, 780}) {
            char ours[800], standard[800];
            const std::string mine(static_cast<const char*>(ours),
                                   automation::decimalText(value, style, precision, ours));
            const std::string theirs(standard,
                                     std::to_chars(standard, std::end(standard), value, style, precision).ptr);
            if (mine != theirs)
                return mine.substr(0, 40) + " against the standard library's " + theirs.substr(0, 40) +
                       " at precision " + std::to_string(precision);
        }
    return {};
}

}  // namespace tests::support
