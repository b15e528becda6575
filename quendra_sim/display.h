#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace sim {

// Output lines show at most this many bytes of a path or a text.
inline constexpr std::size_t kShownBytes = 200;

// A path or other name for an output line: control characters escaped
// (\n, \r, \t, \xHH), backslashes and quotes left as they are, and anything
// longer than kShownBytes cut, marked "...(N bytes)" with N the full length.
std::string shownName(std::string_view text);

// A text for an output line: the same, but in double quotes, with '"' and
// '\' escaped too. The cut mark follows the closing quote.
std::string shownText(std::string_view text);

}  // namespace sim
