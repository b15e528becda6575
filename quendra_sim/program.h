#pragma once

#include <optional>
#include <string>
#include <vector>

#include "quendra_sim/command_line.h"

namespace quendra_sim {

inline constexpr int kServeExit = 1;  // no bus, or the class id is already served
inline constexpr int kUsageExit = 2;

// Each line goes out whole and at once: tests read them as they come.
void printLine(const std::string& line);

// Prints the runtime's lines with printLine. With a hold, the answer to the
// first write, carried out or refused, waits that many milliseconds once its
// line is out: a slow runtime, in the middle of a write that anyone
// watching the lines knows has been made.
class HeldFirstWrite {
public:
    explicit HeldFirstWrite(int holdMs) : holdMs_(holdMs) {}
    void operator()(const std::string& line);

private:
    int holdMs_;
    bool held_ = false;
};

// One line on standard error; returns kServeExit.
int complain(const std::string& text);

// The options to serve, or nothing when the program is done already: after
// --help or --version (exit code 0) or a usage error (kUsageExit), with the exit code set.
std::optional<Options> optionsOrExit(const std::vector<std::string>& arguments, int& exitCode);

}  // namespace quendra_sim
