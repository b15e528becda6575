/*
 * Decodes the text one character at a time with utf8CharacterLength, then copies the character,
 * escapes it, or, where decoding fails, escapes the single byte. The predicates choose the code
 * points to escape and the append helpers spell the escapes.
 */
#include "platform/escaped_line.h"

#include <cstdio>

#include "platform/utf8.h"

namespace platform {
namespace {

bool breaksOrControls(char32_t code)
{
    return code < 0x20 || (code >= 0x7F && code <= 0x9F) || code == 0x2028 || code == 0x2029;
}

// Characters that change the order or direction in which the text around
// them is shown.
bool reorders(char32_t code)
{
    return code == 0x061C || code == 0x200E || code == 0x200F || (code >= 0x202A && code <= 0x202E) ||
           (code >= 0x2066 && code <= 0x2069);
}

void appendHex(std::string& out, const char* format, unsigned value)
{
    char hex[12];
    std::snprintf(hex, sizeof hex, format, value);
    out += hex;
}

void appendEscaped(std::string& out, char32_t code)
{
    if (code == '\n')
        out += "\\n";
    else if (code == '\r')
        out += "\\r";
    else if (code == '\t')
        out += "\\t";
    else if (code < 0x80)
        appendHex(out, "\\x%02X", static_cast<unsigned>(code));
    else
        appendHex(out, "\\u%04X", static_cast<unsigned>(code));
}

}  // namespace

EscapedLine escapedLine(std::string_view text, LineEscapes escapes, std::size_t characters)
{
    EscapedLine line{{}, 0};
    for (std::size_t count = 0; line.used < text.size() && count < characters; ++count) {
        const std::string_view rest = text.substr(line.used);
        char32_t code = 0;
        // A failed decode may leave a partial value in code, so the branch for length 0 prints the
        // raw byte instead.
        const std::size_t length = utf8CharacterLength(rest, code);
        if (length == 0)
            appendHex(line.text, "\\x%02X", static_cast<unsigned char>(rest[0]));
        else if (breaksOrControls(code) || (escapes.reordering && reorders(code)))
            appendEscaped(line.text, code);
        else {
            // The backslash is escaped along with the quote, so that a backslash and n in the text
            // show as \\n and cannot pass for a line break's \n.
            if (escapes.quotes && (code == '"' || code == '\\'))
                line.text += '\\';
            line.text += rest.substr(0, length);
        }
        line.used += length == 0 ? 1 : length;
    }
    return line;
}

}  // namespace platform
