/*
 * Splits a command line with one cursor that only moves forward. The program's name is read by its
 * own rule, then blanks are skipped and words read in turn until the line ends. Since blanks are
 * skipped before each check for the end, trailing ones add no empty word, and word() starts on a
 * character it can consume.
 */
#include "platform/win32/command_line_words.h"

namespace platform::win32 {
namespace {

bool isBlank(wchar_t c) { return c == L' ' || c == L'\t'; }

class Reader {
public:
    explicit Reader(std::wstring_view line) : line_(line) {}

    bool atEnd() const { return at_ >= line_.size(); }

    void skipBlanks()
    {
        while (!atEnd() && isBlank(line_[at_]))
            ++at_;
    }

    // After a closing quote the cursor stands right behind it, so "a b"c gives the name a b and
    // then a separate word c. Without a closing quote the name takes the rest of the line.
    std::wstring name()
    {
        std::wstring word;
        if (!atEnd() && line_[at_] == L'"') {
            for (++at_; !atEnd() && line_[at_] != L'"'; ++at_)
                word += line_[at_];
            if (!atEnd())
                ++at_;
        } else {
            for (; !atEnd() && !isBlank(line_[at_]); ++at_)
                word += line_[at_];
        }
        return word;
    }

    std::wstring word()
    {
        std::wstring word;
        // 1 inside a quoted part, else 0. In a run of quotes each one
        // counts on from there, and the third is a literal quote that leaves
        // the part; a count of 2 at the run's end closed it.
        int quotes = 0;
        while (!atEnd() && !(quotes == 0 && isBlank(line_[at_]))) {
            if (line_[at_] == L'\\') {
                std::size_t run = 0;
                for (; !atEnd() && line_[at_] == L'\\'; ++at_)
                    ++run;
                const bool beforeQuote = !atEnd() && line_[at_] == L'"';
                // Three backslashes before a quote give one backslash and a literal quote; two
                // give one backslash and leave the quote for the next pass.
                word.append(beforeQuote ? run / 2 : run, L'\\');
                if (beforeQuote && run % 2 == 1) {
                    word += L'"';
                    ++at_;
                }
            } else if (line_[at_] == L'"') {
                // From outside a quoted part, two quotes add nothing and end outside, three add
                // one literal quote, and four add one and leave a part open.
                for (++quotes, ++at_; !atEnd() && line_[at_] == L'"'; ++at_) {
                    if (++quotes == 3) {
                        word += L'"';
                        quotes = 0;
                    }
                }
                if (quotes == 2)
                    quotes = 0;
            } else {
                word += line_[at_++];
            }
        }
        return word;
    }

private:
    std::wstring_view line_;
    std::size_t at_ = 0;
};

}  // namespace

std::vector<std::wstring> splitCommandLine(std::wstring_view line)
{
    Reader reader(line);
    std::vector<std::wstring> words{reader.name()};
    for (reader.skipBlanks(); !reader.atEnd(); reader.skipBlanks())
        words.push_back(reader.word());
    return words;
}

}  // namespace platform::win32
