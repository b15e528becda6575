#pragma once

#include <string_view>

#include "runtime_link/exit_code.h"

namespace runtime_link {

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
