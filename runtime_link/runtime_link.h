#pragma once

#include <cstdint>
#include <string_view>

#include "automation/number_format.h"
#include "automation/object.h"
#include "runtime_link/host.h"

namespace runtime_link {

// What the operator is told when no runtime is running.
inline constexpr std::string_view kAbsenceMessage = "Unable to find Quendra! Check if it's running.";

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
    void Attach();
    void Release();
    bool attached() const { return document_ != nullptr; }
    // The format in which a write's answer is read, from the next call on.
    void setNumberFormat(automation::NumberFormat format) { format_ = std::move(format); }

    automation::Variant ReadVariable(std::string_view path);
    void WriteVariable(std::string_view path, std::int16_t value);

private:
    automation::ObjectRef realTimeDb();

    automation::ActiveObjectLookup& lookup_;
    Host& host_;
    automation::NumberFormat format_;
    automation::ObjectRef document_;
};

}  // namespace runtime_link
