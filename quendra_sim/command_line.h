#pragma once

#include <string>
#include <vector>

#include "quendra_sim/value.h"

namespace quendra_sim {

struct Variable {
    std::string path;
    Value value;
};

struct Options {
    std::string classId = "Quendra.Document.10.1";
    std::vector<Variable> variables;  // in the order given
    std::vector<std::string> readOnly;
    Value setAnswer = true;
    // After answering this many writes the stand-in answers nothing more
    // until it is stopped; 0 never. quendra-sim.exe only.
    int freezeAfterWrites = 0;
    // After answering this many reads the stand-in drops its objects, which
    // cuts off every client that holds them, and registers a new document
    // under the same class identifier, as a runtime that reloads; 0 never.
    // quendra-sim.exe only.
    int renewAfterReads = 0;
    // Refuses every call into it, as a runtime whose message filter rejects
    // them while it is busy. quendra-sim.exe only.
    bool rejectCalls = false;
    // The first write, carried out or refused, is answered this many
    // milliseconds later; 0 at once.
    int holdFirstWriteMs = 0;
    // Faults leave their details to a deferred fill-in, a function of the
    // stand-in's own. quendra-sim.exe only.
    bool deferredErrors = false;
    bool help = false;
    bool version = false;
};

// quendra-sim [--class-id ID] [--read-only PATH]... [--set-answer VALUE]
//             [--variables FILE]... [--freeze-after-writes N]
//             [--renew-after-reads N] [--reject-calls] [--hold-first-write MS]
//             [--deferred-errors] [--help] [--version] [--]
//             [PATH=VALUE ...]
// PATH=VALUE splits at the first "="; a path given twice keeps the later
// value, wherever it came from. A --variables file holds one PATH=VALUE a
// line; blank lines and lines whose first non-blank is "#" are skipped. It
// takes the file's place among the arguments. Without any PATH=VALUE or
// --variables the demo set is served. A --read-only path must name a
// variable. Raises UsageError, for a bad file line with FILE:LINE first.
Options parseCommandLine(const std::vector<std::string>& args);

// The demo set: VAR00001=12, VAR00002=-5, ChildPrj\VAR00001=3.75,
// ChildPrj\VAR00002=7.
std::vector<Variable> demoVariables();

// The --help text, several lines: quendra_sim/usage.txt, built in.
std::string usageText();

}  // namespace quendra_sim
