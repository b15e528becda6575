/*
 * Answers an automation object's two calls by passing them to the runtime. invoke picks get or set
 * by DISPID; each checks the argument count, converts the arguments, calls the runtime and moves
 * its answer into the result through toVariant. A wrong count or failed conversion returns through
 * rejected before the runtime is called, while a Fault is caught in invoke and turned by raised
 * into an HRESULT.
 */
#include "quendra_sim/com/real_time_db.h"

#include <string>

#include "automation/com/unique_bstr.h"
#include "automation/com/unique_variant.h"
#include "platform/win32/text.h"
#include "quendra_sim/com/value_variant.h"
#include "quendra_sim/runtime.h"
#include "runtime_link/contract.h"

namespace quendra_sim::com {
namespace {

using automation::com::unique_bstr;
using automation::com::unique_variant;

// Ids start at 1 because DISPID 0 is DISPID_VALUE, the default member.
constexpr DISPID kGetVariableValue = 1;
constexpr DISPID kSetVariableValue = 2;
constexpr Member kMembers[] = {{L"GetVariableValue", kGetVariableValue}, {L"SetVariableValue", kSetVariableValue}};

// The scode that goes with a fault, one per error name, in the range that
// an interface defines for itself.
SCODE scodeOf(const std::string& errorName)
{
    // An error name not listed below keeps 0x0200 and gives 0x80040200; kUnknownVariableError
    // gives 0x80040201.
    WORD code = 0x0200;
    if (errorName == runtime_link::kUnknownVariableError)
        code = 0x0201;
    else if (errorName == runtime_link::kReadOnlyError)
        code = 0x0202;
    return MAKE_HRESULT(SEVERITY_ERROR, FACILITY_ITF, code);
}

// Gives the details on request, in this process only.
HRESULT STDAPICALLTYPE fillInLater(EXCEPINFO* exception)
{
    exception->bstrSource = SysAllocString(L"quendra-sim");
    exception->bstrDescription = SysAllocString(L"filled in by the stand-in");
    return S_OK;
}

Outcome raised(const Fault& fault, EXCEPINFO* exception, bool deferred)
{
    const SCODE scode = scodeOf(fault.errorName);
    // With nowhere to put details, the fault's own scode is the result instead of
    // DISP_E_EXCEPTION.
    if (!exception)
        return {scode};
    if (deferred) {
        *exception = EXCEPINFO{};
        exception->scode = scode;
        exception->pfnDeferredFillIn = fillInLater;
        return {DISP_E_EXCEPTION};
    }
    // Both strings are allocated before *exception is overwritten, so a throw here leaves it as it
    // was.
    unique_bstr source(automation::com::allocateBstr(fault.errorName));
    unique_bstr description(automation::com::allocateBstr(fault.message));
    *exception = EXCEPINFO{};
    exception->scode = scode;
    exception->bstrSource = source.release();
    exception->bstrDescription = description.release();
    return {DISP_E_EXCEPTION};
}

// The argument converted as the platform converts it, read through a
// reference; the failed HRESULT otherwise.
HRESULT convert(const VARIANT& argument, VARTYPE type, unique_variant& out)
{
    // The source is only read; the header just does not say so.
    return VariantChangeTypeEx(out.put(), const_cast<VARIANT*>(&argument), LOCALE_USER_DEFAULT, 0, type);
}

std::string textOf(const unique_variant& text)
{
    // SysStringLen gives the stored length, so an embedded NUL does not end the text; a null BSTR
    // counts as 0.
    const BSTR bstr = V_BSTR(text.get());
    return platform::win32::toUtf8({bstr, SysStringLen(bstr)});
}

}  // namespace

std::span<const Member> RealTimeDb::members() const { return kMembers; }

Outcome RealTimeDb::invoke(DISPID id, const Arguments& arguments, VARIANT& result, EXCEPINFO* exception)
{
    try {
        // Any id but kGetVariableValue goes to set, so a third entry in kMembers needs its own
        // branch here.
        return id == kGetVariableValue ? get(arguments, result) : set(arguments, result);
    } catch (const Fault& fault) {
        return raised(fault, exception, deferredErrors_);
    }
}

Outcome RealTimeDb::get(const Arguments& arguments, VARIANT& result)
{
    constexpr std::string_view member = runtime_link::kGetVariableValue;
    if (arguments.size() != 1)
        return rejected(member, DISP_E_BADPARAMCOUNT);
    unique_variant path;
    if (const HRESULT failed = convert(arguments[0], VT_BSTR, path); FAILED(failed))
        return rejected(member, failed, 0);
    toVariant(runtime().getVariableValue(textOf(path)), this).releaseTo(&result);
    return {};
}

Outcome RealTimeDb::set(const Arguments& arguments, VARIANT& result)
{
    constexpr std::string_view member = runtime_link::kSetVariableValue;
    if (arguments.size() != 2)
        return rejected(member, DISP_E_BADPARAMCOUNT);
    unique_variant path;
    if (const HRESULT failed = convert(arguments[0], VT_BSTR, path); FAILED(failed))
        return rejected(member, failed, 0);
    unique_variant value;
    // VT_I2 holds -32768 to 32767: 3.75 becomes 4, and 40000 fails with DISP_E_OVERFLOW. Both
    // conversions come before the runtime call, so a bad value changes no variable.
    if (const HRESULT failed = convert(arguments[1], VT_I2, value); FAILED(failed))
        return rejected(member, failed, 1);
    toVariant(runtime().setVariableValue(textOf(path), V_I2(value.get())), this).releaseTo(&result);
    return {};
}

}  // namespace quendra_sim::com
