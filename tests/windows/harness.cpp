/*
 * Runs a table of cases in order and reports them on stdout. fail() ends a case by throwing a
 * private type; failureOf() turns that, or another exception that escapes the case, into a reason
 * text, and runCases() prints and counts the case by whether that text is empty.
 */
#include "tests/windows/harness.h"

#include <fcntl.h>
#include <io.h>

#include <cstdio>
#include <exception>

#include "automation/error.h"

namespace tests::windows {
namespace {

// Not derived from std::exception, so a case that catches std::exception itself does not swallow a
// failed check.
struct CaseFailed {
    std::string why;
};

void printLine(const std::string& line)
{
    std::fwrite(line.data(), 1, line.size(), stdout);
    std::fputc('\n', stdout);
    // Flushed per line, so a case that crashes the process leaves the earlier results readable.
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

}  // namespace

// The reason must not be empty: failureOf() returns it as is, and an empty text counts as a pass.
void fail(const std::string& why) { throw CaseFailed{why}; }

int runCases(std::string_view suite, const std::vector<Case>& cases, const std::function<void()>& beforeSummary)
{
    // "\n" stays "\n" under Wine too, so that the summary line matches whole.
    _setmode(_fileno(stdout), _O_BINARY);
    int passed = 0;
    int failed = 0;
    for (const Case& testCase : cases) {
        const std::string why = failureOf(testCase);
        const std::string name = std::string(suite) + ": " + testCase.name;
        printLine(why.empty() ? "PASS " + name : "FAIL " + name + ": " + why);
        ++(why.empty() ? passed : failed);
    }
    if (beforeSummary)
        beforeSummary();
    std::fflush(stdout);
    printLine(std::to_string(passed) + " passed, " + std::to_string(failed) + " failed");
    return failed == 0 ? 0 : 1;
}

}  // namespace tests::windows
