#pragma once

// A runtime's two objects in memory, for the window's in-process tests on
// both platforms. It counts its live documents, so that a test sees when the
// window has let go of its reference.

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "automation/error.h"
#include "automation/object.h"
#include "exchange/variable_binding.h"
#include "runtime_link/contract.h"

namespace tests::support {

// What each row of the binding table holds when the runtime starts, in the
// table's order, and what Load shows of it: an integer, a negative one, a
// fraction and a text, so that Load meets each kind. A row added to the
// table takes a line here: best a number, which Set Values writes back as
// Load showed it.
struct RowAtStart {
    automation::Variant held;
    const char* shown;
};
inline const RowAtStart kRowsAtStart[] = {
    {std::int16_t(12), "12"},
    {std::int16_t(-5), "-5"},
    {3.75, "3.75"},
    {std::string("abc"), "abc"},
};
static_assert(std::extent_v<decltype(kRowsAtStart)> == exchange::kBindings.size(),
              "every row of the binding table holds a value at the start");

inline std::map<std::string, automation::Variant> valuesAtStart()
{
    std::map<std::string, automation::Variant> values;
    for (std::size_t row = 0; row < exchange::kBindings.size(); ++row)
        values.emplace(exchange::kBindings[row].path, kRowsAtStart[row].held);
    return values;
}

struct MemoryRuntime {
    std::map<std::string, automation::Variant> values = valuesAtStart();
    std::vector<std::string> writes;
    int liveDocuments = 0;
    // Calls that fail, by member and path ("SetVariableValue VAR00002"),
    // with the error the runtime raises for them.
    std::map<std::string, automation::Error> failures;
    // Called inside each call, by member and path, before it is answered:
    // what a window might be asked meanwhile.
    std::function<void(std::string_view member, const std::string& path)> duringCall;
    // What SetVariableValue answers once it has written, by path; True for
    // the rest.
    std::map<std::string, automation::Variant> answers;
    // Lookups that fail, by class identifier, with the error they raise;
    // the others find the runtime.
    std::map<std::string, automation::Error> lookupFailures;
    // GetRealTimeDB answers Nothing.
    bool noDatabase = false;
};

// What a lookup raises when nothing runs under a class identifier.
inline automation::Error notRunning()
{
    return {429, "ActiveX component can't create object", automation::Error::Finding::NotRunning};
}

// A lookup under every class identifier fails so; each error in turn.
inline void failEveryLookup(MemoryRuntime& runtime, const std::vector<automation::Error>& errors)
{
    for (std::size_t i = 0; i < runtime_link::kClassIds.size(); ++i)
        runtime.lookupFailures.insert_or_assign(std::string(runtime_link::kClassIds[i]), errors.at(i));
}

class MemoryDatabase : public automation::Object {
public:
    explicit MemoryDatabase(MemoryRuntime& runtime) : runtime_(runtime) {}
    automation::Variant call(std::string_view member, const std::vector<automation::Argument>& arguments) override
    {
        const std::string path = std::get<std::string>(arguments.at(0).value);
        if (runtime_.duringCall)
            runtime_.duringCall(member, path);
        if (const auto failure = runtime_.failures.find(std::string(member) + " " + path);
            failure != runtime_.failures.end())
            throw failure->second;
        if (member == runtime_link::kGetVariableValue)
            return runtime_.values.at(path);
        runtime_.values[path] = arguments.at(1).value;
        runtime_.writes.push_back(path);
        if (const auto answer = runtime_.answers.find(path); answer != runtime_.answers.end())
            return answer->second;
        return true;
    }

private:
    MemoryRuntime& runtime_;
};

class MemoryDocument : public automation::Object {
public:
    explicit MemoryDocument(MemoryRuntime& runtime) : runtime_(runtime) { ++runtime_.liveDocuments; }
    ~MemoryDocument() override { --runtime_.liveDocuments; }
    automation::Variant call(std::string_view, const std::vector<automation::Argument>&) override
    {
        if (runtime_.noDatabase)
            return automation::ObjectRef{};
        return automation::ObjectRef(std::make_shared<MemoryDatabase>(runtime_));
    }

private:
    MemoryRuntime& runtime_;
};

// Finds the runtime, or none when it is null.
class MemoryLookup : public automation::ActiveObjectLookup {
public:
    explicit MemoryLookup(MemoryRuntime* runtime) : runtime_(runtime) {}
    automation::ObjectRef getActiveObject(std::string_view classId) override
    {
        if (!runtime_)
            throw notRunning();
        if (const auto failure = runtime_->lookupFailures.find(std::string(classId));
            failure != runtime_->lookupFailures.end())
            throw failure->second;
        return std::make_shared<MemoryDocument>(*runtime_);
    }

private:
    MemoryRuntime* runtime_;
};

}  // namespace tests::support
