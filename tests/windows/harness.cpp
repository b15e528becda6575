/*
 * Runs a suite's cases one after another in this process, prints a PASS or FAIL line for each and
 * then the totals, and returns 0 or 1 to match. A failed check leaves its case by an exception,
 * which is turned into text here, so the remaining cases still run.
 */
#include "tests/windows/harness.h"

#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <exception>

#include "automation/error.h"

namespace tests::windows {
namespace {

// Not derived from std::exception, so a case that catches std::exception around the code it tests
// does not swallow its own failure.
struct CaseFailed {
    std::string why;
};

void printLine(const std::string& line)
{
    std::fwrite(line.data(), 1, line.size(), stdout);
    std::fputc('\n', stdout);
    // Flushed line by line, so that a crash in a later case does not lose the results before it.
    std::fflush(stdout);
}

// Empty when the case passed.
std::string failureOf(const Case& testCase)
{
    try {
        testCase.run();
        return {};
    } catch (const CaseFailed& failed) {
        return failed.why;
    } catch (const automation::Error& error) {
        return "unexpected error " + std::to_string(error.number()) + ": " + error.description();
    } catch (const std::exception& error) {
        return std::string("unexpected exception: ") + error.what();
    } catch (...) {
        return "unexpected exception";
    }
}

// KESMIRA_CASES, when set, keeps only the cases whose full name ("suite:
// case") contains it, so that one case can be run alone.
bool selected(const std::string& name)
{
    const char* filter = std::getenv("KESMIRA_CASES");
    return !filter || name.find(filter) != std::string::npos;
}

}  // namespace

void fail(const std::string& why) { throw CaseFailed{why}; }

bool waitUntil(const std::function<bool()>& done, std::chrono::milliseconds within)
{
    // The condition is tested before the clock, so it runs at least once even with a wait of zero,
    // and once more after the last sleep.
    const ULONGLONG deadline = ::GetTickCount64() + ULONGLONG(within.count());
    while (!done()) {
        if (::GetTickCount64() > deadline)
            return false;
        ::Sleep(10);
    }
    return true;
}

int runCases(std::string_view suite, const std::vector<Case>& cases, const std::function<void()>& beforeSummary)
{
    // "\n" stays "\n" under Wine too, so that the summary line matches whole.
    _setmode(_fileno(stdout), _O_BINARY);
    int passed = 0;
    int failed = 0;
    for (const Case& testCase : cases) {
        const std::string name = std::string(suite) + ": " + testCase.name;
        if (!selected(name))
            continue;
        const std::string why = failureOf(testCase);
        printLine(why.empty() ? "PASS " + name : "FAIL " + name + ": " + why);
        ++(why.empty() ? passed : failed);
    }
    if (beforeSummary)
        beforeSummary();
    std::fflush(stdout);
    printLine(std::to_string(passed) + " passed, " + std::to_string(failed) + " failed");
    // A filter that matches no case gives "0 passed, 0 failed" and 0.
    return failed == 0 ? 0 : 1;
}

}  // namespace tests::windows
