/*
 * Decodes UTF-8 strictly and repairs text with the same decoder. utf8CharacterLength picks a row
 * of kLeadBytes by the first byte, gathers six bits from each continuation byte, then checks the
 * range of the result. withValidUtf8 walks the text with it and rebuilds only from the first bad
 * byte on.
 */
#include "platform/utf8.h"

namespace platform {
namespace {

struct LeadByte {
    unsigned char mask;
    unsigned char bits;
    std::size_t length;
    char32_t minimum;  // anything below is an overlong form
};

constexpr LeadByte kLeadBytes[] = {
    {0x80, 0x00, 1, 0}, {0xE0, 0xC0, 2, 0x80}, {0xF0, 0xE0, 3, 0x800}, {0xF8, 0xF0, 4, 0x10000}};

bool isContinuation(unsigned char byte) { return (byte & 0xC0) == 0x80; }

}  // namespace

std::size_t utf8CharacterLength(std::string_view text, char32_t& code)
{
    if (text.empty())
        return 0;
    const auto lead = static_cast<unsigned char>(text[0]);
    for (const LeadByte& form : kLeadBytes) {
        if ((lead & form.mask) != form.bits)
            continue;
        if (text.size() < form.length)
            return 0;
        // The inverted mask leaves the lead byte's payload: E2 82 AC starts as 2, becomes 0x82,
        // then 0x20AC.
        code = lead & static_cast<unsigned char>(~form.mask);
        for (std::size_t i = 1; i < form.length; ++i) {
            const auto byte = static_cast<unsigned char>(text[i]);
            if (!isContinuation(byte))
                return 0;
            code = (code << 6) | (byte & 0x3F);
        }
        // The range can be judged only on the whole value: C0 80 decodes to 0, below the two-byte
        // minimum of 0x80, and is refused.
        const bool surrogate = code >= 0xD800 && code <= 0xDFFF;
        return code < form.minimum || code > 0x10FFFF || surrogate ? 0 : form.length;
    }
    return 0;
}

// Most text is valid, so it is only copied once a byte is found that is not.
std::string withValidUtf8(std::string text)
{
    std::size_t at = 0;
    for (char32_t code = 0; at < text.size();) {
        const std::size_t length = static_cast<unsigned char>(text[at]) < 0x80
                                       ? 1
                                       : utf8CharacterLength(std::string_view(text).substr(at), code);
        if (length == 0)
            break;
        at += length;
    }
    if (at == text.size())
        return text;
    std::string out = text.substr(0, at);
    std::string_view rest = std::string_view(text).substr(at);
    while (!rest.empty()) {
        char32_t code = 0;
        const std::size_t length = utf8CharacterLength(rest, code);
        // One bad byte is replaced at a time, so a cut E2 82 at the end gives two U+FFFD.
        out += length == 0 ? std::string_view("\xEF\xBF\xBD") : rest.substr(0, length);
        rest.remove_prefix(length == 0 ? 1 : length);
    }
    return out;
}

}  // namespace platform
