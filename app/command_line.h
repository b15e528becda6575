#pragma once

// What the panel makes of its command line, before any window, display or
// bus: it takes no options but --help and --version, and refuses the
// toolkit's own (-platform, -stylesheet, -qwindowtitle ...), which would
// change what the operator sees. The one argument let through is the
// session manager's -session ID, with which a desktop restarts the panel at
// login; it changes nothing on screen.

#include <optional>
#include <string>
#include <vector>

namespace app {

// An option or argument the panel does not take; distinct from the codes
// of runtime_link::ExitCode.
inline constexpr int kUsageExitCode = 64;

// The program is done before it starts: what it shows, and how it ends.
struct CommandLineAnswer {
    int exitCode = 0;
    std::string text;   // --help or --version: for standard output, or a box
    std::string error;  // a usage error: one line, without its line end
};

// The arguments after the program's name (none when argc is 0).
std::vector<std::string> argumentsAfterName(int argc, char** argv);

// Nothing when the panel is to run. The arguments are those after the
// program's name, in UTF-8.
std::optional<CommandLineAnswer> answerCommandLine(const std::vector<std::string>& args);

// The --help text: what the panel does, its exit codes, where its manual is.
std::string usageText();

// "kesmira 0.1", the project's version.
std::string versionText();

// Linux: writes the answer to standard output or standard error; returns
// its exit code.
int printAnswer(const CommandLineAnswer& answer);

}  // namespace app
