#pragma once

namespace runtime_link {

// The ways the program ends; each value is the exit status it ends with.
enum class ExitCode : int {
    Closed = 0,        // the operator closed the window
    NoRuntime = 1,     // no running runtime was found
    RuntimeError = 2,  // an error was reported to the operator
};

constexpr int exitStatus(ExitCode code) { return static_cast<int>(code); }

}  // namespace runtime_link
