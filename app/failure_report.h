#pragma once

#include <exception>
#include <string>

namespace app {

// What the operator is told of an error that ended the program.
struct FailureReport {
    int number;
    std::string description;

    // "Run-time error '13':" over "Type mismatch", as the platform words it.
    std::string text() const;
};

// The report for the exception being handled (call from a catch block).
FailureReport reportOf(std::exception_ptr error);

// The report's text, written to standard error first.
std::string logFailure(std::exception_ptr error);

// Thrown to end the program with an exit code. It never crosses the
// toolkit's event loop: Load runs before the loop starts, and the button's
// handler catches it.
struct ProgramEnd {
    int exitCode;
};

// The one failure policy of an event: an error raised by its work is
// reported, then ends the program with exit code 2. An end passes through.
template <typename Work, typename Report>
void underFailurePolicy(Work&& work, Report&& report)
{
    try {
        work();
    } catch (const ProgramEnd&) {
        throw;
    } catch (...) {
        report(std::current_exception());
        throw ProgramEnd{2};
    }
}

}  // namespace app
