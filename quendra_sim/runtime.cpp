/*
 * Answers reads and writes from variables held in memory and reports each to the sink. find turns
 * a path into a reference to the stored value, which a read copies and a write replaces in place.
 * A refused call goes through fail, which reports one error line and throws a Fault.
 */
#include "quendra_sim/runtime.h"

#include <cstdlib>
#include <utility>

#include "quendra_sim/output_lines.h"
#include "runtime_link/contract.h"

namespace quendra_sim {
namespace {

using runtime_link::kGetVariableValue;
using runtime_link::kSetVariableValue;

// Built by appending into one buffer: `"\"" + std::string(path)` inserts at the
// front, which GCC 12 at -O3 misreads as an overlapping copy (-Wrestrict).
std::string quotedPath(std::string_view path)
{
    std::string quoted;
    quoted.reserve(path.size() + 2);
    quoted += '"';
    quoted += path;
    quoted += '"';
    return quoted;
}

}  // namespace

Runtime::Runtime(Options options, LineSink sink)
    : classId_(std::move(options.classId)),
      variables_(std::move(options.variables)),
      index_(variables_.size()),
      readOnly_(options.readOnly.begin(), options.readOnly.end()),
      setAnswer_(std::move(options.setAnswer)),
      leaveAtWrite_(options.leaveAtWrite),
      noRealTimeDb_(options.noRealTimeDb),
      sink_(std::move(sink))
{
    // Runs after variables_ has its final size; nothing is added later, so the indices stay valid.
    for (std::size_t i = 0; i < variables_.size(); ++i)
        index_.slot(variables_[i].path, variables_) = i;
}

std::string Runtime::getRealTimeDb()
{
    std::string path(noRealTimeDb_ ? "" : runtime_link::kRealTimeDbPath);
    sink_(lines::gotRealTimeDb(path));
    return path;
}

Value Runtime::getVariableValue(std::string_view path)
{
    const Value value = find(kGetVariableValue, path);
    sink_(lines::gotValue(path, value));
    return value;
}

Value Runtime::setVariableValue(std::string_view path, std::int16_t value)
{
    Value& stored = find(kSetVariableValue, path);
    // Checked after find, so a read-only path that names no variable is reported as unknown.
    if (readOnly_.contains(path))
        fail(kSetVariableValue, path, runtime_link::kReadOnlyError, "Variable " + quotedPath(path) + " is read-only");
    // The stored kind becomes Int16 too, whatever it was before.
    const Value before = std::exchange(stored, value);
    sink_(lines::changed(path, before, stored));
    sink_(lines::wroteValue(path, value, setAnswer_));
    // Refused writes have thrown by now and do not count: with leaveAtWrite_ 2, a stored, a
    // refused and a stored write end the process at the third call.
    if (++writes_ == leaveAtWrite_) {
        // No destructor, no answer: the caller is left with its call out.
        sink_(lines::leftUnanswered(writes_));
        std::_Exit(0);
    }
    return setAnswer_;
}

void Runtime::reportRejected(std::string_view member, std::string_view errorName)
{
    sink_(lines::rejected(member, errorName));
}

void Runtime::reportReady(std::string_view busName) { sink_(lines::ready(classId_, busName)); }

Value& Runtime::find(std::string_view member, std::string_view path)
{
    // Copies the slot instead of setting it, so looking up an unknown path adds nothing.
    const std::size_t at = index_.slot(path, variables_);
    if (at == PathIndex::kNone)
        fail(member, path, runtime_link::kUnknownVariableError, "No variable named " + quotedPath(path));
    return variables_[at].value;
}

void Runtime::fail(std::string_view member, std::string_view path, std::string_view errorName, std::string message)
{
    // Reported before the throw, so the line precedes any error reply.
    sink_(lines::failed(member, path, errorName));
    throw Fault{std::string(errorName), std::move(message)};
}

}  // namespace quendra_sim
