#pragma once

// The runtime's own contract, whatever carries it: the class identifiers a
// runtime registers under, the members the panel calls by name, and the
// errors a runtime answers with. The panel, both stand-in runtimes and the
// tests take these names from here.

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

// Where a runtime keeps its real-time database object, as GetRealTimeDB names it.
inline constexpr std::string_view kRealTimeDbPath = "/Quendra/RealTimeDB";

// Error names a runtime answers with.
inline constexpr std::string_view kUnknownVariableError = "Quendra.Error.UnknownVariable";
inline constexpr std::string_view kReadOnlyError = "Quendra.Error.ReadOnly";

}  // namespace runtime_link
