#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace platform {

// What a line escapes besides what it always does.
struct LineEscapes {
    bool quotes;      // '"' and '\' too, for a text shown between quotes
    bool reordering;  // the characters that reorder text: bidirectional
                      // overrides, embeddings, isolates and marks
};

struct EscapedLine {
    std::string text;
    std::size_t used;  // how many bytes of the text it shows
};

// A text as one visible line, of at most `characters` of its characters: line
// breaks and other control characters (the C0 and C1 controls, DEL, U+2028
// and U+2029) become escapes such as \n, \t, \x1B and \u0085, and a byte
// that starts no well-formed UTF-8 character becomes \xNN and counts as one
// character. So the line holds for any reader, also one that ends lines at
// U+0085 or U+2028, and stays valid UTF-8.
EscapedLine escapedLine(std::string_view text, LineEscapes escapes, std::size_t characters = std::string_view::npos);

}  // namespace platform
