#include "automation/com/com_object.h"

#include <atomic>
#include <optional>
#include <string>

#include "automation/com/call_thread.h"
#include "automation/com/com_error.h"
#include "automation/com/com_variant.h"
#include "automation/com/excep_info.h"
#include "platform/win32/text.h"

namespace automation::com {
namespace {

using platform::win32::toUtf16;

DISPID dispatchIdOf(IDispatch& target, const std::string& member)
{
    std::wstring name = toUtf16(member);
    LPOLESTR names[] = {name.data()};
    DISPID id = DISPID_UNKNOWN;
    const HRESULT result = target.GetIDsOfNames(IID_NULL, names, 1, LOCALE_USER_DEFAULT, &id);
    if (FAILED(result))
        throw errorOf(result);
    return id;
}

// The DISPID known for the member, or asked of the object and kept. A name
// the object does not know is not kept: it fails again next time.
DISPID knownDispatchIdOf(IDispatch& target, DispatchIds& ids, const std::string& member)
{
    {
        const std::lock_guard held(ids.lock);
        if (const auto found = ids.byName.find(member); found != ids.byName.end())
            return found->second;
    }
    const DISPID id = dispatchIdOf(target, member);
    const std::lock_guard held(ids.lock);
    ids.byName.emplace(member, id);
    return id;
}

// An object in another process (or apartment) is reached through COM's
// standard proxy, which alone answers IClientSecurity, and locally.
bool inThisProcess(IDispatch& target)
{
    IClientSecurity* security = nullptr;
    if (FAILED(target.QueryInterface(IID_IClientSecurity, reinterpret_cast<void**>(&security))) || !security)
        return true;
    security->Release();
    return false;
}

// One call with everything it touches, so that a call nobody waits for any
// more can still finish on the call thread.
struct Invocation {
    com_ptr<IDispatch> target;
    std::shared_ptr<DispatchIds> ids;
    std::string member;
    std::vector<unique_variant> held;  // the values, in the caller's order
    std::vector<bool> byReference;

    Variant operator()()
    {
        const DISPID id = knownDispatchIdOf(*target.get(), *ids, member);
        // DISPPARAMS sees the arguments last first; a by-reference one
        // points into `held`.
        const std::size_t count = held.size();
        std::vector<VARIANT> passed(count);
        for (std::size_t i = 0; i < count; ++i)
            passed[count - 1 - i] = byReference[i] ? referenceTo(*held[i].get()) : *held[i].get();
        DISPPARAMS parameters{passed.data(), nullptr, static_cast<UINT>(count), 0};
        unique_variant result;
        unique_excepinfo exception;
        UINT badArgument = 0;
        const HRESULT outcome =
            target->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_METHOD | DISPATCH_PROPERTYGET, &parameters,
                           result.put(), exception.put(), &badArgument);
        if (outcome == DISP_E_EXCEPTION)
            throw errorOf(exception.filled(inThisProcess(*target.get())));
        if (FAILED(outcome))
            throw errorOf(outcome);
        return fromVariant(*result.get(), member);
    }
};

// The arguments of a call, held as VARIANTs for it.
void hold(Invocation& invocation, const std::vector<Argument>& arguments)
{
    for (const Argument& argument : arguments) {
        invocation.held.push_back(toVariant(argument.value));
        invocation.byReference.push_back(argument.byReference);
    }
}

// `first` on one object, then `second` on the object it answers, which is
// dropped (and so released, on the call thread) once the job ends.
struct CallThrough {
    Invocation first;
    Invocation second;  // its target comes from the first's answer
    std::shared_ptr<std::atomic<bool>> firstAnswered;
    std::shared_ptr<Deadline> deadline;

    Variant operator()()
    {
        const Variant answer = first();
        const auto* object = std::get_if<ObjectRef>(&answer);
        const auto* target = object ? dynamic_cast<const ComObject*>(object->get()) : nullptr;
        if (!target)
            throw errors::objectRequired();
        *firstAnswered = true;
        startCall(*deadline);
        second.target = target->held();
        second.ids = target->ids();
        // Let go of it here, on the call thread: the job itself may be
        // dropped by the caller, and the object's last Release is a call.
        try {
            Variant result = second();
            second.target.reset();
            return result;
        } catch (...) {
            second.target.reset();
            throw;
        }
    }
};

}  // namespace

ComObject::~ComObject()
{
    IDispatch* const owned = dispatch_.detach();
    if (!owned)
        return;
    runLater([owned] {
        if (!someCallWentUnanswered())
            owned->Release();
    });
}

Variant ComObject::call(std::string_view member, const std::vector<Argument>& arguments)
{
    Invocation invocation{dispatch_, ids_, std::string(member), {}, {}};
    hold(invocation, arguments);
    return answerWithinTimeout(member, std::move(invocation));
}

Variant ComObject::callThrough(std::string_view first, std::string_view second, const std::vector<Argument>& arguments,
                               bool& firstAnswered)
{
    auto answered = std::make_shared<std::atomic<bool>>(false);
    auto deadline = std::make_shared<Deadline>();
    startCall(*deadline);
    CallThrough job{{dispatch_, ids_, std::string(first), {}, {}},
                    {nullptr, nullptr, std::string(second), {}, {}},
                    answered,
                    deadline};
    hold(job.second, arguments);
    std::optional<Variant> answer;
    try {
        answer = answerOrNothing(std::move(job), deadline);
    } catch (...) {
        firstAnswered = *answered;
        throw;
    }
    firstAnswered = *answered;
    if (!answer)
        throw errors::noAnswer(firstAnswered ? second : first);
    return std::move(*answer);
}

}  // namespace automation::com
