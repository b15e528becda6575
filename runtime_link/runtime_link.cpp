#include "runtime_link/runtime_link.h"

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
    for (std::string_view classId : kClassIds) {
        try {
            document_ = lookup_.getActiveObject(classId);
        } catch (...) {
            document_ = nullptr;
        }
        if (document_)
            return;
    }
    try {
        host_.showInformation(kAbsenceMessage);
    } catch (...) {
        // The program ends all the same.
    }
    host_.raiseProgramEnd(ExitCode::NoRuntime);
}

void RuntimeLink::Release() { document_ = nullptr; }

ObjectRef RuntimeLink::realTimeDb()
{
    if (!document_)
        throw automation::errors::objectNotSet();
    // Asked anew for every operation and dropped right after it.
    Variant answer = document_->call(kGetRealTimeDB, {});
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
    // that is no Boolean at all is an error.
    (void)automation::toBoolean(answer, format_);
}

}  // namespace runtime_link
