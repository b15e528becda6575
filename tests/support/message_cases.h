#pragma once

// A runtime's own error message in the report, the same on both platforms:
// escaped, so that it is one line that nothing can reorder, and in the box
// cut after 500 characters, whatever their length in bytes or as shown;
// standard error has all of it. Each case is the message of a runtime that
// refuses the first write with "Quendra.Error.Busy: <message>".

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace tests::support {

struct MessageCase {
    std::string name;
    std::string message;  // the runtime's bytes after "Quendra.Error.Busy: "
    std::string inBox;    // the description's line in the box
    std::string logged;   // the description's line on standard error
    // Under Wine, standard error is the run's log, which has no room for
    // the largest messages.
    bool underWine = true;
};

inline std::string repeated(std::string_view text, std::size_t count)
{
    std::string all;
    all.reserve(text.size() * count);
    for (std::size_t i = 0; i < count; ++i)
        all += text;
    return all;
}

inline const std::vector<MessageCase>& messageCases()
{
    static const std::vector<MessageCase> cases = [] {
        const std::string prefix = "Automation error: Quendra.Error.Busy: ";
        const std::string cut = " [... cut here; the whole text is on standard error]";
        const std::size_t room = 500 - prefix.size();  // the box's characters left for the message
        // A message of `count` repetitions of one character, shown as `shown`.
        const auto of = [&](std::string name, std::string_view character, std::size_t count, std::string_view shown) {
            const std::string whole = prefix + repeated(shown, count);
            const std::string inBox = count <= room ? whole : prefix + repeated(shown, room) + cut;
            return MessageCase{std::move(name), repeated(character, count), inBox, whole};
        };
        // A message of `length` letters, a to z over and over.
        const auto letters = [&](std::string name, std::size_t length, bool underWine = true) {
            std::string message;
            for (std::size_t i = 0; i < length; ++i)
                message += char('a' + i % 26);
            const std::string whole = prefix + message;
            const std::string inBox = length <= room ? whole : whole.substr(0, 500) + cut;
            return MessageCase{std::move(name), message, inBox, whole, underWine};
        };
        const auto escaped = [&](std::string name, std::string message, std::string shown) {
            return MessageCase{std::move(name), std::move(message), prefix + shown, prefix + shown};
        };
        return std::vector<MessageCase>{
            letters("that just fits", room),
            letters("one over", room + 1),
            letters("of 2 KB", 2048),
            letters("of 1 MiB", std::size_t(1) << 20, false),
            of("of two-byte letters that just fit", "\u00E9", room, "\u00E9"),
            of("of two-byte letters, one over", "\u00E9", room + 1, "\u00E9"),
            of("of three-byte characters", "\u4F60", 2048, "\u4F60"),
            of("of four-byte characters", "\U0001D11E", 2048, "\U0001D11E"),
            of("where an escape counts once", "\n", 2048, "\\n"),
            of("where a stray byte counts once", "\xFF", 2048, "\\xFF"),
            escaped("with line breaks", "one\ntwo\r\nthree\r\n", "one\\ntwo\\r\\nthree\\r\\n"),
            escaped("with a tab, an escape and a delete", "a\tb\x1B[31mc\x7F", "a\\tb\\x1B[31mc\\x7F"),
            escaped("with a right-to-left override", "evil\u202Etxt.exe", "evil\\u202Etxt.exe"),
            escaped("with isolates and marks", "\u2067x\u2069\u200F\u061C", "\\u2067x\\u2069\\u200F\\u061C"),
            escaped("with other line separators", "a\u0085b\u2028c\u2029d", "a\\u0085b\\u2028c\\u2029d"),
            escaped("with C1 controls", "\u0080\u009F", "\\u0080\\u009F"),
            escaped("with bytes that are not UTF-8", "a\xFF\xC0\x80z", "a\\xFF\\xC0\\x80z"),
            escaped("in any script, kept", "Grüße, שלום, 你好", "Grüße, שלום, 你好"),
        };
    }();
    return cases;
}

}  // namespace tests::support
