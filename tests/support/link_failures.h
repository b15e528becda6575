#pragma once

// The failures of calls through RuntimeLink against the stand-in, and the
// error numbers they must raise: one table for the D-Bus and the COM
// backend, run by each platform's own test against its own quendra-sim.

#include <string>
#include <vector>

#include "automation/object.h"
#include "runtime_link/runtime_link.h"

namespace tests::support {

struct FailureRow {
    std::string name;
    std::vector<std::string> simArguments;
    std::string operation;  // "read PATH", "write PATH" or "call MEMBER"
    int number;             // 0: no error
    std::string described;  // a part of the error's description
};

// `unsupportedType` is the backend's name for an array of texts, a type the
// conversions do not take, as its description must give it.
inline std::vector<FailureRow> failureRows(const std::string& unsupportedType)
{
    return {
        {"unknown variable", {}, "read NOPE", 440, "Quendra.Error.UnknownVariable"},
        {"unknown variable names the path", {}, "read Child\\NOPE", 440, "Child\\NOPE"},
        {"unsupported type", {"VAR00001=array:a"}, "read VAR00001", 13, unsupportedType},
        {"read-only write", {"--read-only", "VAR00001"}, "write VAR00001", 440, "Quendra.Error.ReadOnly"},
        {"unknown member", {}, "call NoSuchMember", 438, ""},
        {"answer not a Boolean", {"--set-answer", "text:maybe"}, "write VAR00001", 13, ""},
        {"answer False is fine", {"--set-answer", "false"}, "write VAR00001", 0, ""},
        {"answer a number is fine", {"--set-answer", "0"}, "write VAR00001", 0, ""},
    };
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
