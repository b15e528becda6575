#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace quendra_sim {

// Output lines show at most this many bytes of a path or a text.
inline constexpr std::size_t kShownBytes = 200;

// A path or other name for an output line: control characters escaped
// (\n, \r, \t, \xHH), the C1 controls and the line and paragraph separators
// too (\u0085, \u2028), bytes that are not UTF-8 as \xHH, backslashes and
// quotes left as they are, and anything longer than kShownBytes cut, marked
// "...(N bytes)" with N the full length. So the line holds for any reader,
// also one that ends lines at U+0085 or U+2028.
std::string shownName(std::string_view text);

// A text for an output line: the same, but in double quotes, with '"' and
// '\' escaped too. The cut mark follows the closing quote.
std::string shownText(std::string_view text);

}  // namespace quendra_sim
