#pragma once

// Values longer than a box shows, the same on both platforms: read from the
// runtime or pasted into row 3, and never cut, so that "Set Values" writes
// the number they spell; and the long values whose beginning a box shows.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace tests::support {

struct LongValueCase {
    const char* name;
    bool pasted;  // else read from the runtime
    char fill;
    std::size_t count;
    const char* last;
    std::int16_t written;
    // A value read is set as the box's text, which Wine's edit control lays
    // out in time that grows with the square of its length.
    bool underWine;

    std::string text() const { return std::string(count, fill) + last; }
};

inline const std::vector<LongValueCase>& longValueCases()
{
    constexpr std::size_t kMiB = 1 << 20;
    static const std::vector<LongValueCase> cases = {
        {"read: 40,000 zeros, then 5", false, '0', 40000, "5", 5, true},
        {"read: 1 MiB of zeros, then 5", false, '0', kMiB - 1, "5", 5, false},
        {"pasted: 40,000 blanks, then 12", true, ' ', 40000, "12", 12, true},
        {"pasted: 1 MiB of blanks, then 12", true, ' ', kMiB - 2, "12", 12, true},
    };
    return cases;
}

// Values of 301 characters, by the box that shows them: their beginning is
// where a sign and the first digits are.
struct WideValue {
    const char* box;
    const char* path;
    std::string value;
};

inline const std::vector<WideValue>& wideValues()
{
    static const std::vector<WideValue> values = {
        {"Text3", "ChildPrj\\VAR00001", std::string(1, '-').append(300, '7')},
        {"Text4", "ChildPrj\\VAR00002", std::string(300, 'x') + "y"},
    };
    return values;
}

}  // namespace tests::support
