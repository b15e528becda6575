#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "quendra_sim/command_line.h"
#include "quendra_sim/path_index.h"
#include "quendra_sim/value.h"

namespace quendra_sim {

// A call the runtime answers with an error instead of a value.
struct Fault {
    std::string errorName;
    std::string message;
};

// Receives each output line, without its line end, as the event happens.
using LineSink = std::function<void(const std::string&)>;

// The stand-in runtime without any transport: the variables, and what each
// call does to them. Every answer and every change is reported to the sink
// before the method returns, so a transport that replies afterwards lets a
// caller count on the line being out once it has its answer.
class Runtime {
public:
    // Takes the variables over, each path once, as the command line leaves
    // them.
    Runtime(Options options, LineSink sink);

    // The object path that GetRealTimeDB answers; empty for Nothing.
    std::string getRealTimeDb();
    // Throws Fault (UnknownVariable).
    Value getVariableValue(std::string_view path);
    // Stores the value as Int16 and returns the set-answer. A value equal to
    // the stored one is still stored and still reported as "changed".
    // Throws Fault (UnknownVariable, ReadOnly); a failed write changes nothing.
    // With --leave-at-write, the process ends in that write, once it is
    // stored and reported, and this never returns.
    Value setVariableValue(std::string_view path, std::int16_t value);

    // The transport answered a call with an error of its own (unknown
    // member, wrong signature, unknown object): report it.
    void reportRejected(std::string_view member, std::string_view errorName);
    void reportReady(std::string_view busName);

private:
    // Lookups by string_view without building a string for each call.
    struct PathHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view path) const noexcept { return std::hash<std::string_view>{}(path); }
    };

    Value& find(std::string_view member, std::string_view path);
    [[noreturn]] void fail(std::string_view member, std::string_view path, std::string_view errorName,
                           std::string message);

    std::string classId_;
    std::vector<Variable> variables_;  // each path once
    PathIndex index_;
    std::unordered_set<std::string, PathHash, std::equal_to<>> readOnly_;
    Value setAnswer_;
    int leaveAtWrite_;
    int writes_ = 0;
    bool noRealTimeDb_;
    LineSink sink_;
};

}  // namespace quendra_sim
