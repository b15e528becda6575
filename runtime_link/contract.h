#pragma once

#include <array>
#include <string_view>

namespace runtime_link {

// The class identifiers a runtime may be registered under, in the order tried:
// when several runtimes run, the first one found here wins.
inline constexpr std::array<std::string_view, 3> kClassIds = {
    "Quendra.Document.10.1",
    "Quendra.Document.10.2",
    "Quendra.Document.11.0",
};

inline constexpr std::string_view kGetRealTimeDB = "GetRealTimeDB";
inline constexpr std::string_view kGetVariableValue = "GetVariableValue";
inline constexpr std::string_view kSetVariableValue = "SetVariableValue";

inline constexpr std::string_view kAbsenceMessage = "Unable to find Quendra! Check if it's running.";

}  // namespace runtime_link
