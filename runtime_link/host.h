#pragma once

#include <string_view>

namespace runtime_link {

// The ways the program ends; each value is the exit status it ends with.
enum class ExitCode : int {
    Closed = 0,        // the operator closed the window
    NoRuntime = 1,     // no running runtime was found
    RuntimeError = 2,  // an error was reported to the operator
};

constexpr int exitStatus(ExitCode code) { return static_cast<int>(code); }

// What the runtime link needs of the program around it: a modal message and
// the end of the program. The window's folder provides it; tests answer it.
class Host {
public:
    virtual ~Host() = default;
    // A modal information box with one OK button, under the application's title.
    virtual void showInformation(std::string_view text) = 0;
    // Ends the program at once with this exit code: it throws, so that the
    // caller's work stops there, and never returns.
    [[noreturn]] virtual void raiseProgramEnd(ExitCode exitCode) = 0;
};

}  // namespace runtime_link
