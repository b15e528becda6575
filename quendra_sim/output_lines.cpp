/*
 * Builds the text of each output line and prints nothing itself: Runtime passes the strings, which
 * have no line end, to its sink. Names go through shownName, so control characters are escaped and
 * long names cut, and one event stays one line. Values take their form from describe.
 */
#include "quendra_sim/output_lines.h"

#include "quendra_sim/shown_text.h"

namespace quendra_sim::lines {
namespace {

std::string join(std::string_view a, std::string_view b) { return std::string(a) + ' ' + std::string(b); }

}  // namespace

std::string ready(std::string_view classId, std::string_view busName)
{
    return "ready " + join(shownName(classId), shownName(busName));
}

std::string gotRealTimeDb(std::string_view objectPath)
{
    return "call GetRealTimeDB -> " + (objectPath.empty() ? std::string("Nothing") : shownName(objectPath));
}

std::string gotValue(std::string_view path, const Value& value)
{
    return "call GetVariableValue " + shownName(path) + " -> " + describe(value);
}

std::string wroteValue(std::string_view path, std::int16_t written, const Value& answer)
{
    return "call SetVariableValue " + join(shownName(path), std::to_string(written)) + " -> " + describe(answer);
}

std::string failed(std::string_view member, std::string_view path, std::string_view errorName)
{
    return "error " + join(shownName(member), shownName(path)) + " -> " + shownName(errorName);
}

std::string rejected(std::string_view member, std::string_view errorName)
{
    return "error " + shownName(member.empty() ? "?" : member) + " -> " + shownName(errorName);
}

// A write that turns Int32 5 into Int16 12 gives "changed Tank.Level Int32 5 -> Int16 12".
// HeldFirstWrite knows a write by this first word, so the two must change together.
std::string changed(std::string_view path, const Value& before, const Value& after)
{
    return "changed " + join(shownName(path), describe(before)) + " -> " + describe(after);
}

std::string leftUnanswered(int write) { return "left without answering write " + std::to_string(write); }

}  // namespace quendra_sim::lines
