#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "automation/error.h"
#include "automation/number_format.h"
#include "automation/object.h"
#include "runtime_link/host.h"

namespace runtime_link {

// What the operator is told when no runtime is running.
inline constexpr std::string_view kAbsenceMessage = "Unable to find Quendra! Check if it's running.";

// A lookup that failed for another reason than finding no runtime there
// (the runtime refused the call, say), when no class identifier found one:
// a run-time error, with the class identifier it came from.
class LookupError : public automation::Error {
public:
    LookupError(const automation::Error& cause, std::string_view classId) : automation::Error(cause), classId_(classId)
    {
    }
    std::string_view classId() const noexcept { return classId_; }

private:
    std::string_view classId_;  // one of kClassIds
};

// Holds the one reference to a running runtime's document object, from
// Attach to Release, and reads and writes single variables through it.
class RuntimeLink {
public:
    RuntimeLink(automation::ActiveObjectLookup& lookup, Host& host, automation::NumberFormat format)
        : lookup_(lookup), host_(host), format_(std::move(format))
    {
    }

    // Finds the running runtime. When none is found it shows the absence
    // message and ends the program with exit code 1; it then never returns.
    // When none is found and a lookup failed for another reason than no
    // runtime being there, it raises the first such failure instead.
    void Attach();
    void Release();
    bool attached() const { return document_ != nullptr; }
    // The class identifier the runtime was found by, and where its document
    // is served (on the bus, the runtime's unique connection name); both
    // empty before Attach has found one.
    std::string_view classId() const { return classId_; }
    std::string location() const { return document_ ? document_->location() : std::string(); }
    // The format a runtime's text answers are read in from now on.
    void setNumberFormat(automation::NumberFormat format) { format_ = std::move(format); }

    automation::Variant ReadVariable(std::string_view path);
    void WriteVariable(std::string_view path, std::int16_t value);

private:
    // `member` on a real-time database object of its own.
    automation::Variant onRealTimeDb(std::string_view member, const std::vector<automation::Argument>& arguments);

    automation::ActiveObjectLookup& lookup_;
    Host& host_;
    automation::NumberFormat format_;
    automation::ObjectRef document_;
    std::string_view classId_;  // one of kClassIds, or empty
};

}  // namespace runtime_link
