#include "quendra_sim/display.h"

#include <cstdio>

namespace sim {
namespace {

// Never cut inside a UTF-8 sequence: back up to the start of the character.
std::size_t cutLength(std::string_view text)
{
    if (text.size() <= kShownBytes)
        return text.size();
    std::size_t length = kShownBytes;
    while (length > 0 && (static_cast<unsigned char>(text[length]) & 0xC0) == 0x80)
        --length;
    return length;
}

void appendEscaped(std::string& out, char c, bool quoted)
{
    const auto byte = static_cast<unsigned char>(c);
    if (c == '\n') {
        out += "\\n";
    } else if (c == '\r') {
        out += "\\r";
    } else if (c == '\t') {
        out += "\\t";
    } else if (byte < 0x20 || byte == 0x7F) {
        char hex[8];
        std::snprintf(hex, sizeof hex, "\\x%02X", static_cast<unsigned>(byte));
        out += hex;
    } else {
        if (quoted && (c == '"' || c == '\\'))
            out += '\\';
        out += c;
    }
}

std::string cutMark(std::string_view text)
{
    if (text.size() <= kShownBytes)
        return {};
    return "...(" + std::to_string(text.size()) + " bytes)";
}

std::string escaped(std::string_view text, bool quoted)
{
    std::string out;
    for (char c : text.substr(0, cutLength(text)))
        appendEscaped(out, c, quoted);
    return out;
}

}  // namespace

std::string shownName(std::string_view text) { return escaped(text, false) + cutMark(text); }

std::string shownText(std::string_view text)
{
    return '"' + escaped(text, true) + '"' + cutMark(text);
}

}  // namespace sim
