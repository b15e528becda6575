/*
 * Handles the program's console side: the runtime's lines go to standard output, complaints to
 * standard error, and parsed arguments become either options or an exit code.
 */
#include "quendra_sim/program.h"

#include <chrono>
#include <cstdio>
#include <iostream>
#include <thread>

#include "quendra_sim/usage_error.h"

namespace quendra_sim {

void printLine(const std::string& line)
{
    // Line and line end go out in one write; the flush matters because stdout is buffered when it
    // is a pipe.
    const std::string whole = line + '\n';
    std::fwrite(whole.data(), 1, whole.size(), stdout);
    std::fflush(stdout);
}

void HeldFirstWrite::operator()(const std::string& line)
{
    printLine(line);
    // A stored write reports "changed" before its "call SetVariableValue" line, so the hold falls
    // between those two lines.
    const bool aWrite = line.starts_with("changed ") || line.starts_with("error SetVariableValue ");
    if (aWrite && holdMs_ > 0 && !held_) {
        held_ = true;
        std::this_thread::sleep_for(std::chrono::milliseconds(holdMs_));
    }
}

int complain(const std::string& text)
{
    std::cerr << "quendra-sim: " << text << std::endl;
    return kServeExit;
}

std::optional<Options> optionsOrExit(const std::vector<std::string>& arguments, int& exitCode)
{
    try {
        Options options = parseCommandLine(arguments);
        // exitCode is left untouched on this path.
        if (!options.help && !options.version)
            return options;
        std::cout << (options.help ? usageText() : "quendra-sim " KESMIRA_VERSION "\n");
        exitCode = 0;
    } catch (const UsageError& error) {
        std::cerr << "quendra-sim: " << error.what() << '\n' << usageText();
        exitCode = kUsageExit;
    }
    return std::nullopt;
}

}  // namespace quendra_sim
