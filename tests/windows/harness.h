#pragma once

// A small table-driven test runner for the Windows programs, which have no
// Qt: one line per case ("PASS suite: case" or "FAIL suite: case: why") and
// a last line "N passed, M failed" alone, which tests/windows/run.sh adds up.
// KESMIRA_CASES=TEXT runs only the cases whose "suite: case" contains TEXT.

#include <chrono>
#include <functional>
#include <sstream>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace tests::windows {

struct Case {
    std::string name;
    std::function<void()> run;
};

// Ends the current case as failed.
[[noreturn]] void fail(const std::string& why);

inline void check(bool condition, const std::string& what)
{
    if (!condition)
        fail(what);
}

template <typename T>
std::string shown(const T& value)
{
    std::ostringstream out;
    if constexpr (std::is_convertible_v<const T&, std::string_view>)
        out << '"' << std::string_view(value) << '"';
    else
        out << value;
    return out.str();
}

template <typename Got, typename Expected>
void checkEqual(const Got& got, const Expected& expected, const std::string& what)
{
    if (!(got == expected))
        fail(what + ": got " + shown(got) + ", expected " + shown(expected));
}

// One case per row of a table, named "<group> <row.name>".
template <typename Row, typename Test>
void addRows(std::vector<Case>& cases, const std::string& group, const std::vector<Row>& rows, Test test)
{
    for (const Row& row : rows)
        cases.push_back({group + " " + row.name, [row, test] { test(row); }});
}

// Whether `done` comes true within `within` on the clock, however long each
// question takes; asked again every few milliseconds.
bool waitUntil(const std::function<bool()>& done, std::chrono::milliseconds within);

// Runs every case, catching what each raises; the exit code for main.
// `beforeSummary` may print notes of its own between the cases and the
// summary line.
int runCases(std::string_view suite, const std::vector<Case>& cases, const std::function<void()>& beforeSummary = {});

}  // namespace tests::windows
