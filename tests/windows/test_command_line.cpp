// kesmira.exe started with an option, as from a shortcut or a prompt: it has
// no console, so /?, --help and --version answer in a message box, and a
// usage error says its one line in a box and on standard error. Each row
// starts the real program, reads the box's text, presses OK and takes the
// exit code. Needs a display.
// Before that, the split of a command line into words, which the program
// does without shell32, against CommandLineToArgvW on the lines where the C
// runtime's own split differs from it.
#include <windows.h>

#include <shellapi.h>

#include <string>
#include <vector>

#include "app/command_line.h"
#include "automation/call_bound.h"
#include "platform/win32/command_line_words.h"
#include "platform/win32/text.h"
#include "tests/windows/harness.h"
#include "tests/windows/sim_process.h"

using tests::windows::check;
using tests::windows::checkEqual;

namespace {

// The static control that holds a message box's text.
constexpr int kBoxTextId = 0xFFFF;

struct Search {
    DWORD process;
    HWND found;
};

BOOL CALLBACK takeBoxOf(HWND window, LPARAM param)
{
    auto* search = reinterpret_cast<Search*>(param);
    DWORD owner = 0;
    ::GetWindowThreadProcessId(window, &owner);
    wchar_t name[16] = {};
    ::GetClassNameW(window, name, 16);
    if (owner != search->process || std::wstring(name) != L"#32770" || !::IsWindowVisible(window))
        return TRUE;
    search->found = window;
    return FALSE;
}

// A Wine program's start on a loaded machine, and the panel's look for the
// runtime, within a few call bounds.
HWND waitForBox(tests::windows::SimProcess& program)
{
    Search search{program.id(), nullptr};
    tests::windows::waitUntil(
        [&] {
            ::EnumWindows(takeBoxOf, reinterpret_cast<LPARAM>(&search));
            return search.found != nullptr;
        },
        3 * automation::kCallBound);
    return search.found;
}

std::string windowText(HWND window)
{
    std::wstring text(static_cast<std::size_t>(::GetWindowTextLengthW(window)) + 1, L'\0');
    text.resize(static_cast<std::size_t>(::GetWindowTextW(window, text.data(), int(text.size()))));
    return platform::win32::toUtf8(text);
}

std::string withoutLineEnd(std::string text)
{
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r'))
        text.pop_back();
    return text;
}

struct Row {
    std::string name;
    std::vector<std::string> args;
    std::string box;       // the box's whole text
    bool onStandardError;  // the same line, on standard error too
    int exitCode;
};

void answeredInABox(const Row& row)
{
    tests::windows::SimProcess program(row.args, L"kesmira.exe");
    const HWND box = waitForBox(program);
    check(box != nullptr, "no message box appeared");
    checkEqual(windowText(box), std::string("Kesmira"), "caption");
    checkEqual(windowText(::GetDlgItem(box, kBoxTextId)), row.box, "text");
    ::PostMessageW(box, WM_COMMAND, IDOK, 0);
    checkEqual(program.waitExit(10000), row.exitCode, "exit code");
    checkEqual(withoutLineEnd(program.stderrText()), row.onStandardError ? row.box : std::string(), "standard error");
}

using Words = std::vector<std::wstring>;

std::string shownWords(const Words& words)
{
    std::string text;
    // Appended piece by piece: GCC 12's optimiser misreads the literal-plus-
    // string form as an overlapping copy.
    for (const std::wstring& word : words) {
        text += '[';
        text += platform::win32::toUtf8(word);
        text += ']';
    }
    return text;
}

Words systemSplit(const std::wstring& line)
{
    int count = 0;
    LPWSTR* split = ::CommandLineToArgvW(line.c_str(), &count);
    Words words(split, split + (split ? count : 0));
    ::LocalFree(split);
    return words;
}

struct SplitRow {
    std::string name;
    std::wstring line;
    Words words;  // the program's name first
};

void splitAsTheSystem(const SplitRow& row)
{
    const Words words = platform::win32::splitCommandLine(row.line);
    checkEqual(shownWords(words), shownWords(row.words), "the words");
    checkEqual(shownWords(words), shownWords(systemSplit(row.line)), "the words against CommandLineToArgvW");
}

struct QuotedRow {
    std::string name;
    std::vector<std::string> args;
};

// The lines the tests start programs with come back as their arguments.
void quotedComesBack(const QuotedRow& row)
{
    const Words words =
        platform::win32::splitCommandLine(tests::windows::commandLine(L"C:\\a b\\kesmira.exe", row.args));
    std::vector<std::string> args;
    for (std::size_t i = 1; i < words.size(); ++i)
        args.push_back(platform::win32::toUtf8(words[i]));
    check(args == row.args, "the arguments came back as " + shownWords(words));
}

}  // namespace

int main()
{
    const std::string usage = withoutLineEnd(app::usageText());
    const std::string only = "'; it takes only --help and --version";
    std::vector<tests::windows::Case> cases;
    tests::windows::addRows<SplitRow>(
        cases, "split",
        {
            {"blanks", L"kesmira.exe \t a\t\tb  ", {L"kesmira.exe", L"a", L"b"}},
            {"a quoted name",
             L"\"C:\\Program Files\\kesmira.exe\" --help",
             {L"C:\\Program Files\\kesmira.exe", L"--help"}},
            // The C runtime goes on with the name up to the next blank.
            {"a word right after the quoted name", L"\"C:\\a b\\k.exe\"--help", {L"C:\\a b\\k.exe", L"--help"}},
            // In the name a backslash escapes nothing, and a quote opens nothing.
            {"backslashes and a quote in the name", L"C:\\d\\\"x y\" z", {L"C:\\d\\\"x", L"y z"}},
            {"2n+1 backslashes and a quote", L"k a\\\\\\\"b", {L"k", L"a\\\"b"}},
            {"2n backslashes and a quote", L"k a\\\\\"b c\"", {L"k", L"a\\b c"}},
            {"backslashes before anything else",
             L"k a\\\\b \\\\server\\share\\",
             {L"k", L"a\\\\b", L"\\\\server\\share\\"}},
            {"backslashes before a closing quote", L"k \"a b\\\\\"", {L"k", L"a b\\"}},
            // The C runtime keeps the quoted part open: one word, a"b c.
            {"\"\" inside quotes", L"k \"a\"\"b c\"", {L"k", L"a\"b", L"c"}},
            {"empty words", L"k \"\" \"\"", {L"k", L"", L""}},
            {"quotes outside a quoted part", L"k a\"\"b a\"\"\"b", {L"k", L"ab", L"a\"b"}},
            {"an unclosed quote", L"k \"a b", {L"k", L"a b"}},
        },
        splitAsTheSystem);
    tests::windows::addRows<QuotedRow>(cases, "quoted",
                                       {
                                           {"plain", {"--help", "/?"}},
                                           {"blanks and quotes", {"a b", "a\"b", "\"", ""}},
                                           {"backslashes", {"a\\", "a\\\"b", "\\\\server\\share\\", "C:\\x y\\"}},
                                       },
                                       quotedComesBack);
    tests::windows::addRows<Row>(
        cases, "kesmira.exe",
        {
            {"/?", {"/?"}, usage, false, 0},
            {"--help", {"--help"}, usage, false, 0},
            {"--version", {"--version"}, "kesmira " KESMIRA_VERSION, false, 0},
            {"an unknown option",
             {"-stylesheet", "x.qss"},
             "kesmira: unknown option '-stylesheet" + only,
             true,
             app::kUsageExitCode},
            {"an argument", {"file.txt"}, "kesmira: unexpected argument 'file.txt" + only, true, app::kUsageExitCode},
        },
        answeredInABox);
    return tests::windows::runCases("command line", cases);
}
