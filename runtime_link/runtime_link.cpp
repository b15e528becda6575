#include "runtime_link/runtime_link.h"

#include <exception>
#include <string>

#include "automation/convert.h"
#include "automation/error.h"
#include "runtime_link/contract.h"

namespace runtime_link {

using automation::Argument;
using automation::Variant;

void RuntimeLink::Attach()
{
    // A class identifier that is not registered, or has no running object,
    // is not worth a message of its own: only finding none at all counts.
    // One that fails otherwise is passed over too, but what it raised is
    // kept: when no runtime is found, a runtime that is there and refused
    // is what the operator must hear of, not that none runs.
    std::exception_ptr failure;
    classId_ = {};
    for (std::string_view classId : kClassIds) {
        try {
            document_ = lookup_.getActiveObject(classId);
        } catch (const automation::Error& e) {
            document_ = nullptr;
            if (!e.meansNoRuntime() && !failure)
                failure = std::make_exception_ptr(LookupError(e, classId));
        } catch (...) {
            document_ = nullptr;
            if (!failure)
                failure = std::current_exception();
        }
        if (document_) {
            classId_ = classId;
            return;
        }
    }
    if (failure)
        std::rethrow_exception(failure);
    try {
        host_.showInformation(kAbsenceMessage);
    } catch (...) {
        // The program ends all the same.
    }
    host_.raiseProgramEnd(ExitCode::NoRuntime);
}

void RuntimeLink::Release()
{
    document_ = nullptr;
    classId_ = {};
}

Variant RuntimeLink::onRealTimeDb(std::string_view member, const std::vector<Argument>& arguments)
{
    if (!document_)
        throw automation::errors::objectNotSet();
    // The database object is asked anew for every operation and dropped
    // right after it. Whatever goes wrong before it has answered has carried
    // out nothing the operator asked for: the variable's own call has not
    // been made, not even when that one went unanswered.
    bool dbAnswered = false;
    try {
        return document_->callThrough(kGetRealTimeDB, member, arguments, dbAnswered);
    } catch (const automation::Error& e) {
        using Finding = automation::Error::Finding;
        if (dbAnswered)
            throw;
        if (e.finding() == Finding::AnswerNotUnderstood)
            throw e.foundAs(Finding::None);
        if (e.finding() == Finding::TimedOut)
            throw e.foundAs(Finding::TimedOutBeforeTheCall);
        throw;
    }
}

Variant RuntimeLink::ReadVariable(std::string_view path)
{
    return onRealTimeDb(kGetVariableValue, {Argument{std::string(path)}});
}

void RuntimeLink::WriteVariable(std::string_view path, std::int16_t value)
{
    Variant answer =
        onRealTimeDb(kSetVariableValue, {Argument{std::string(path)}, Argument{value, /*byReference=*/true}});
    // Which Boolean the runtime answers makes no difference, nor whether it
    // is one: whatever the standard conversion takes as a Boolean will do
    // (any number, Empty, a text such as "True" or "0"). Only an answer it
    // refuses (Null, an object, a text such as "OK") is an error. The call has
    // returned by then, so the value was written; the error says so.
    try {
        (void)automation::toBoolean(answer, format_);
    } catch (const automation::Error& e) {
        throw e.foundAs(automation::Error::Finding::AnswerNotUnderstood);
    }
}

}  // namespace runtime_link
