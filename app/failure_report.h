#pragma once

#include <exception>
#include <functional>
#include <string>

#include "runtime_link/host.h"

namespace app {

using runtime_link::ExitCode;

// What the operator is told of an error that ended the program.
// Its words are failure_text's.
struct FailureReport {
    int number;
    std::string description;
};

// The report for an error (an exception caught by a catch block).
FailureReport reportOf(std::exception_ptr error);

// A window's error box, showing the report's text.
using ErrorBox = std::function<void(const std::string& text)>;

// The one way an error ends the program: its report goes to standard error,
// then into the window's error box; the exit code the program ends with is
// returned. Never throws: the program ends all the same.
ExitCode reportFailure(std::exception_ptr error, const ErrorBox& showError) noexcept;

// Whether reportFailure has been called in this process: the program then
// ends with RuntimeError, however it comes to end (a toolkit that ends it
// under the report's box when its display is gone, say).
bool failureReported() noexcept;

// Thrown to end the program with an exit code. It never crosses the
// toolkit's event loop: whoever calls Load catches it there (the Linux
// program calls Load from its loop once the loop has started, the Windows
// program before its loop starts), and each window catches it where its
// events are handled.
struct ProgramEnd {
    ExitCode exitCode;
};

// The one failure policy of an event: an error raised by its work is
// reported and ends the program. An end passes through.
template <typename Work>
void underFailurePolicy(Work&& work, const ErrorBox& showError)
{
    try {
        work();
    } catch (const ProgramEnd&) {
        throw;
    } catch (...) {
        throw ProgramEnd{reportFailure(std::current_exception(), showError)};
    }
}

}  // namespace app
