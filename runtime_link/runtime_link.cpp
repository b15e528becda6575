#include "runtime_link/runtime_link.h"

#include <exception>
#include <string>

#include "automation/convert.h"
#include "automation/error.h"
#include "runtime_link/contract.h"

namespace runtime_link {

using automation::Argument;
using automation::ObjectRef;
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

ObjectRef RuntimeLink::realTimeDb()
{
    if (!document_)
        throw automation::errors::objectNotSet();
    // Asked anew for every operation and dropped right after it. Whatever
    // goes wrong here has carried out nothing the operator asked for: the
    // variable's own call has not been made, not even when this one went
    // unanswered.
    Variant answer;
    try {
        answer = document_->call(kGetRealTimeDB, {});
    } catch (const automation::Error& e) {
        using Finding = automation::Error::Finding;
        if (e.finding() == Finding::AnswerNotUnderstood)
            throw e.foundAs(Finding::None);
        if (e.finding() == Finding::TimedOut)
            throw e.foundAs(Finding::TimedOutBeforeTheCall);
        throw;
    }
    auto* object = std::get_if<ObjectRef>(&answer);
    if (!object || !*object)
        throw automation::errors::objectRequired();
    return *object;
}

Variant RuntimeLink::ReadVariable(std::string_view path)
{
    return realTimeDb()->call(kGetVariableValue, {Argument{std::string(path)}});
}

void RuntimeLink::WriteVariable(std::string_view path, std::int16_t value)
{
    Variant answer =
        realTimeDb()->call(kSetVariableValue, {Argument{std::string(path)}, Argument{value, /*byReference=*/true}});
    // Which Boolean the runtime answers makes no difference, but an answer
    // that is no Boolean at all is an error. The call has returned by then,
    // so the value was written; the error says so.
    try {
        (void)automation::toBoolean(answer, format_);
    } catch (const automation::Error& e) {
        throw e.foundAs(automation::Error::Finding::AnswerNotUnderstood);
    }
}

}  // namespace runtime_link
