#pragma once

// The failures of calls through RuntimeLink against the stand-in, and the
// error numbers they must raise: one table for the D-Bus and the COM
// backend, run by each platform's own test against its own quendra-sim.
// Besides, the lookup chain of Attach against lookups that fail, the same
// on both platforms.

#include <optional>
#include <string>
#include <vector>

#include "automation/object.h"
#include "runtime_link/runtime_link.h"
#include "tests/support/doubles.h"
#include "tests/support/memory_runtime.h"

namespace tests::support {

struct FailureRow {
    std::string name;
    std::vector<std::string> simArguments;
    std::string operation;  // "read PATH", "write PATH" or "call MEMBER"
    int number;             // 0: no error
    std::string described;  // a part of the error's description
    // The error says that the call was carried out, and only its answer
    // could not be taken.
    bool answerNotUnderstood = false;
    // The error says that the call went out and no answer came: the
    // runtime may have carried it out.
    bool outcomeUnknown = false;
};

// `unsupportedType` is the backend's name for an array of texts, a type the
// conversions do not take, as its description must give it.
inline std::vector<FailureRow> failureRows(const std::string& unsupportedType)
{
    return {
        {"unknown variable", {}, "read NOPE", 440, "Quendra.Error.UnknownVariable"},
        {"unknown variable names the path", {}, "read Child\\NOPE", 440, "Child\\NOPE"},
        {"unsupported type", {"VAR00001=array:a"}, "read VAR00001", 13, unsupportedType, true},
        {"read-only write", {"--read-only", "VAR00001"}, "write VAR00001", 440, "Quendra.Error.ReadOnly"},
        {"unknown member", {}, "call NoSuchMember", 438, ""},
        {"answer not a Boolean", {"--set-answer", "text:maybe"}, "write VAR00001", 13, "", true},
        {"answer OK", {"--set-answer", "text:OK"}, "write VAR00001", 13, "", true},
        {"answer False is fine", {"--set-answer", "false"}, "write VAR00001", 0, ""},
        {"answer a number is fine", {"--set-answer", "0"}, "write VAR00001", 0, ""},
    };
}

// The lookups of a runtime under the three class identifiers, in order,
// each finding it or failing with an error, and what Attach then does:
// attach, show the absence message (exit code 1), or raise the first
// failure that was not of finding no runtime there.
struct LookupRow {
    std::string name;
    std::vector<std::optional<automation::Error>> lookups;  // nothing: found
    int exitCode;                                           // -1: no end; 1: the absence message
    int number;                                             // of the error raised, 0 for none
    std::string classId;                                    // the raising lookup's
};

inline std::vector<LookupRow> lookupRows()
{
    using automation::Error;
    using automation::errors::automationError;
    const Error rejected = automationError("0x80010001 (Call was rejected by callee.)");
    const Error denied = automationError("org.freedesktop.DBus.Error.AccessDenied: Rejected send message");
    const Error gone = automation::errors::serverUnavailable();
    return {
        {"none running", {notRunning(), notRunning(), notRunning()}, 1, 0, ""},
        {"gone, disconnected or no bus", {gone, automation::errors::disconnected(), notRunning()}, 1, 0, ""},
        {"the first refuses, the second runs", {rejected, std::nullopt, notRunning()}, -1, 0, ""},
        {"the first refuses, none runs", {rejected, notRunning(), notRunning()}, -1, 440, "Quendra.Document.10.1"},
        {"the first of two refusals is raised", {notRunning(), denied, rejected}, -1, 440, "Quendra.Document.10.2"},
        {"a 462 the runtime raised is no absence",
         {Error(462, "refused"), notRunning(), notRunning()},
         -1,
         462,
         "Quendra.Document.10.1"},
    };
}

// Attaches as the row says, and checks what came of it; returns what went
// wrong, empty when nothing did.
inline std::string attachAsInRow(const LookupRow& row)
{
    MemoryRuntime runtime;
    for (std::size_t i = 0; i < row.lookups.size(); ++i)
        if (row.lookups[i])
            runtime.lookupFailures.insert_or_assign(std::string(runtime_link::kClassIds[i]), *row.lookups[i]);
    MemoryLookup lookup(&runtime);
    RecordingHost host;
    runtime_link::RuntimeLink link(lookup, host, automation::NumberFormat{});
    int exitCode = -1;
    int number = 0;
    std::string classId;
    try {
        link.Attach();
    } catch (const Ended& ended) {
        exitCode = ended.exitCode;
    } catch (const runtime_link::LookupError& e) {
        number = e.number();
        classId = e.classId();
    }
    const std::vector<std::string> absence = exitCode == 1
                                                 ? std::vector<std::string>{std::string(runtime_link::kAbsenceMessage)}
                                                 : std::vector<std::string>{};
    if (exitCode != row.exitCode || number != row.number || classId != row.classId)
        return "exit code " + std::to_string(exitCode) + ", error " + std::to_string(number) + " from '" + classId +
               "'";
    if (host.messages != absence)
        return std::to_string(host.messages.size()) + " messages shown";
    if (link.attached() != (row.exitCode == -1 && row.number == 0))
        return link.attached() ? "attached" : "not attached";
    return {};
}

// Does a row's operation on an attached link: a write writes 1, a call goes
// to the document object the lookup finds under the first class identifier.
inline void perform(runtime_link::RuntimeLink& link, automation::ActiveObjectLookup& lookup,
                    const std::string& operation)
{
    const std::string verb = operation.substr(0, operation.find(' '));
    const std::string operand = operation.substr(verb.size() + 1);
    if (verb == "read")
        link.ReadVariable(operand);
    else if (verb == "write")
        link.WriteVariable(operand, 1);
    else
        lookup.getActiveObject("Quendra.Document.10.1")->call(operand, {});
}

}  // namespace tests::support
