#include "quendra_sim/shown_text.h"

#include "platform/escaped_line.h"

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

std::string cutMark(std::string_view text)
{
    if (text.size() <= kShownBytes)
        return {};
    return "...(" + std::to_string(text.size()) + " bytes)";
}

std::string escaped(std::string_view text, bool quoted)
{
    return platform::escapedLine(text.substr(0, cutLength(text)), {.quotes = quoted, .reordering = false}).text;
}

}  // namespace

std::string shownName(std::string_view text) { return escaped(text, false) + cutMark(text); }

std::string shownText(std::string_view text) { return '"' + escaped(text, true) + '"' + cutMark(text); }

}  // namespace quendra_sim
