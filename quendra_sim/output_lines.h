#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "quendra_sim/value.h"

// The lines the stand-in prints, one per event. Tests parse them exactly.
namespace quendra_sim::lines {

// "ready <classId> <busName>"
std::string ready(std::string_view classId, std::string_view busName);
// "call GetRealTimeDB -> /Quendra/RealTimeDB", or "-> Nothing"
std::string gotRealTimeDb(std::string_view objectPath);
// "call GetVariableValue <path> -> <value>"
std::string gotValue(std::string_view path, const Value& value);
// "call SetVariableValue <path> <int> -> <answer>"
std::string wroteValue(std::string_view path, std::int16_t written, const Value& answer);
// "error <member> <path> -> <errorName>"
std::string failed(std::string_view member, std::string_view path, std::string_view errorName);
// "error <member> -> <errorName>", "?" standing in for a missing member
std::string rejected(std::string_view member, std::string_view errorName);
// "changed <path> <old value> -> <new value>"
std::string changed(std::string_view path, const Value& before, const Value& after);
// "left without answering write <n>"
std::string leftUnanswered(int write);

}  // namespace quendra_sim::lines
