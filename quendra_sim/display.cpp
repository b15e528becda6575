#include "quendra_sim/display.h"

#include <cstdio>

#include "quendra_sim/utf8.h"

namespace quendra_sim {
namespace {

// Never cut inside a UTF-8 sequence: back up to the start of the character,
// at most three bytes, which is as far as a character reaches.
std::size_t cutLength(std::string_view text)
{
    if (text.size() <= kShownBytes)
        return text.size();
    std::size_t length = kShownBytes;
    while (length > kShownBytes - 3 && (static_cast<unsigned char>(text[length]) & 0xC0) == 0x80)
        --length;
    return length;
}

// Characters that some line reader takes as a line end or that move the
// terminal: the C0 and C1 controls, DEL, and the Unicode line and paragraph
// separators.
bool needsEscape(char32_t code)
{
    return code < 0x20 || (code >= 0x7F && code <= 0x9F) || code == 0x2028 || code == 0x2029;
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

std::string cutMark(std::string_view text)
{
    if (text.size() <= kShownBytes)
        return {};
    return "...(" + std::to_string(text.size()) + " bytes)";
}

// A byte that starts no well-formed character is shown as \xHH, so that the
// line stays valid UTF-8 and a reader cannot take it for anything else.
std::string escaped(std::string_view text, bool quoted)
{
    std::string out;
    std::string_view rest = text.substr(0, cutLength(text));
    while (!rest.empty()) {
        char32_t code = 0;
        const std::size_t length = utf8CharacterLength(rest, code);
        if (length == 0)
            appendHex(out, "\\x%02X", static_cast<unsigned char>(rest[0]));
        else if (needsEscape(code))
            appendEscaped(out, code);
        else {
            if (quoted && (code == '"' || code == '\\'))
                out += '\\';
            out += rest.substr(0, length);
        }
        rest.remove_prefix(length == 0 ? 1 : length);
    }
    return out;
}

}  // namespace

std::string shownName(std::string_view text) { return escaped(text, false) + cutMark(text); }

std::string shownText(std::string_view text) { return '"' + escaped(text, true) + '"' + cutMark(text); }

}  // namespace quendra_sim
