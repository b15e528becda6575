// kesmira.exe started with an option, as from a shortcut or a prompt: it has
// no console, so /?, --help and --version answer in a message box, and a
// usage error says its one line in a box and on standard error. Each row
// starts the real program, reads the box's text, presses OK and takes the
// exit code. Needs a display.
#include <windows.h>

#include <string>
#include <vector>

#include "app/command_line.h"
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

HWND waitForBox(tests::windows::SimProcess& program)
{
    const ULONGLONG deadline = ::GetTickCount64() + 15000;
    for (;;) {
        Search search{program.id(), nullptr};
        ::EnumWindows(takeBoxOf, reinterpret_cast<LPARAM>(&search));
        if (search.found || ::GetTickCount64() > deadline)
            return search.found;
        ::Sleep(50);
    }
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

}  // namespace

int main()
{
    const std::string usage = withoutLineEnd(app::usageText());
    const std::string only = "'; it takes only --help and --version";
    std::vector<tests::windows::Case> cases;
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
